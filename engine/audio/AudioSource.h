// Plays a clip through the engine's audio device. A source is playing from Play()
// until the clip's length (divided by the pitch) has passed in real time.
#pragma once

#include "engine/audio/Audio.h"
#include "engine/scene/Component.h"

namespace engine {

class AudioSource : public Behaviour<AudioSource> {
public:
    const AudioClip* Clip() const { return m_clip; }
    void SetClip(const AudioClip* clip) { m_clip = clip; }
    float Volume() const { return m_volume; }
    void SetVolume(float v) { m_volume = v; }
    float Pitch() const { return m_pitch; }
    void SetPitch(float p) { m_pitch = p; }
    AudioChannel Channel() const { return m_channel; }
    void SetChannel(AudioChannel c) { m_channel = c; }
    bool PlayOnAwake() const { return m_playOnAwake; }
    void SetPlayOnAwake(bool p) { m_playOnAwake = p; }

    // Plays at the source's volume times its channel's gain; a gain of 0 plays nothing.
    void Play();
    void Stop();
    bool IsPlaying() const;
    void Start() override;

private:
    const AudioClip* m_clip = nullptr;
    float m_volume = 1;
    float m_pitch = 1;
    AudioChannel m_channel = AudioChannel::Effects;
    bool m_playOnAwake = true;
    double m_endsAt = -1;
};

} // namespace engine
