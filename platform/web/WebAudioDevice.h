// Sound through Web Audio: each clip becomes one AudioBuffer the first time it plays,
// then every play is a buffer source with its own gain and playback rate. The page
// resumes the audio context inside the first tap, as browsers require.
#pragma once
// Private to platform/web: only its own files include this header.

#include "engine/audio/Audio.h"

#include <string>
#include <unordered_map>

namespace platform {

class WebAudioDevice final : public engine::AudioDevice {
public:
    void Play(const engine::AudioClip& clip, float volume, float pitch) override;

private:
    std::unordered_map<const engine::AudioClip*, int> m_buffers; // clip -> the page's buffer id
};

} // namespace platform
