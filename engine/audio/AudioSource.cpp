/*
 * Starts clips on the engine's device and judges whether they still play from a computed end time.
 */
#include "engine/audio/AudioSource.h"

#include "engine/loop/Engine.h"

namespace engine {

void AudioSource::Play() {
    if (!m_clip) return;
    Engine& engine = GetEngine();
    const float volume = m_volume * engine.Mix().Gain(m_channel);
    if (volume <= 0) return;
    engine.Audio().Play(*m_clip, volume, m_pitch);
    // The floor avoids dividing by zero; at 0.01 a 2-second clip counts as playing for 200
    // seconds.
    float pitch = m_pitch > 0.01f ? m_pitch : 0.01f;
    m_endsAt = engine.GetTime().UnscaledTimeSinceStart() + m_clip->Duration() / pitch;
}

void AudioSource::Stop() {
    if (m_clip && IsPlaying()) GetEngine().Audio().Stop(*m_clip);
    m_endsAt = -1;
}

bool AudioSource::IsPlaying() const {
    return m_endsAt >= 0 && GetEngine().GetTime().UnscaledTimeSinceStart() < m_endsAt;
}

void AudioSource::Start() {
    if (m_playOnAwake) Play();
}

} // namespace engine
