/*
 * Plays clips through the page's script, handing over a clip's samples at its first play and using
 * the returned buffer id from then on.
 */
#include "platform/web/WebAudioDevice.h"

#include <emscripten.h>

namespace platform {

namespace {

EM_JS(int, egg_audio_buffer, (const float* samples, int count, int rate), {
    return EggTower.audio.buffer(HEAPF32, samples, count, rate);
});
EM_JS(void, egg_audio_play, (int buffer, float volume, float pitch), { EggTower.audio.play(buffer, volume, pitch); });

} // namespace

void WebAudioDevice::Play(const engine::AudioClip& clip, float volume, float pitch) {
    if (clip.samples.empty()) return;
    // Found by address, so a clip must stay in place while it is in use.
    auto it = m_buffers.find(&clip);
    if (it == m_buffers.end())
        it = m_buffers
                 .emplace(&clip, egg_audio_buffer(clip.samples.data(), static_cast<int>(clip.samples.size()),
                                                  clip.sampleRate))
                 .first;
    // A negative id stays in the map too, so such a clip is silent without another try.
    if (it->second >= 0) egg_audio_play(it->second, volume, pitch);
}

} // namespace platform
