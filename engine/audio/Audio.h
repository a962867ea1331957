// Audio clips (mono samples with a name), the device interface a platform plays them
// through, and the silent device of headless runs.
#pragma once

#include "engine/audio/AudioMix.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

struct AudioClip {
    std::string name;
    int sampleRate = 44100;
    std::vector<float> samples; // mono, -1..1
    float Duration() const { return samples.empty() ? 0 : static_cast<float>(samples.size()) / sampleRate; }
};

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    virtual void Play(const AudioClip& clip, float volume, float pitch) = 0;
    // Silences every voice that plays this clip (a long music loop switched off mid-way).
    virtual void Stop(const AudioClip& clip) { (void)clip; }
};

class SilentAudioDevice final : public AudioDevice {
public:
    void Play(const AudioClip& clip, float, float) override {
        ++m_played;
        m_last = clip.name;
    }
    int PlayedCount() const { return m_played; }
    const std::string& LastPlayed() const { return m_last; }

private:
    int m_played = 0;
    std::string m_last;
};

} // namespace engine
