/*
 * Plays clips through a fixed set of voices mixed into float frames, either on SDL's audio thread
 * or by a direct call to Mix. Play gets a private copy of the clip from BufferFor and points a
 * voice at it; Mix advances the voices and frees those that reach their end. Voices are shared
 * with the audio thread and need the device lock, while the list of copies belongs to the calling
 * side alone. A copy must not be refilled or removed while a voice points to it.
 */
#include "platform/sdl/SdlAudioDevice.h"

#include "engine/log/Log.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace platform {

namespace {

bool EnvSet(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

// Sound servers first; ALSA and OSS only when the machine has a sound card (the
// ALSA library prints a page of errors to stderr when it has none). The file and
// null outputs are never picked by themselves. SDL_AUDIODRIVER is always honoured.
bool ChooseAudioDrivers() {
#ifdef __linux__
    if (EnvSet("SDL_AUDIODRIVER")) return true;
    std::string drivers = "pipewire,pulseaudio";
    std::error_code ec;
    std::ifstream cards("/proc/asound/cards");
    std::string first;
    if (cards && std::getline(cards, first) && first.find("no soundcards") == std::string::npos)
        drivers += ",alsa";
    if (std::filesystem::exists("/dev/dsp", ec)) drivers += ",dsp";
    SDL_SetHint(SDL_HINT_AUDIODRIVER, drivers.c_str());
#endif
    return true;
}

} // namespace

SdlAudioDevice::SdlAudioDevice() {
    m_buffers.reserve(kMaxClips);
    // An audio subsystem that is already running keeps its driver and is not shut down by this
    // object; the driver hint matters only before initialisation.
    if (!SDL_WasInit(SDL_INIT_AUDIO)) {
        ChooseAudioDrivers();
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            engine::Log::Warning(std::string("No audio output (") + SDL_GetError() +
                                 "); the game plays silently");
            return;
        }
        m_ownsSubsystem = true;
    }
    SDL_AudioSpec want{};
    want.freq = 44100;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 512; // about 12 ms: clicks follow the tap closely
    want.callback = &SdlAudioDevice::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // The rate and channel count may come back different from the request, but the sample format
    // may not, so the callback can rely on floats.
    m_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                                   SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    if (m_device == 0) {
        engine::Log::Warning(std::string("No audio output (") + SDL_GetError() +
                             "); the game plays silently");
        if (m_ownsSubsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        m_ownsSubsystem = false;
        return;
    }
    m_sampleRate = have.freq;
    m_channels = std::max<int>(1, have.channels);
    // A device opens paused. Starting it last means the callback first runs when the rate and
    // channel count above are final.
    SDL_PauseAudioDevice(m_device, 0);
}

SdlAudioDevice::SdlAudioDevice(Offline, int sampleRate, int channels)
    : m_offline(true), m_sampleRate(sampleRate), m_channels(std::max(1, channels)) {
    m_buffers.reserve(kMaxClips);
}

// Closing comes first because the voices and buffers that the callback reads are destroyed after
// this body.
SdlAudioDevice::~SdlAudioDevice() {
    if (m_device) SDL_CloseAudioDevice(m_device); // waits for the callback to return
    if (m_ownsSubsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioDevice::Lock() const {
    if (m_device) SDL_LockAudioDevice(m_device);
}

void SdlAudioDevice::Unlock() const {
    if (m_device) SDL_UnlockAudioDevice(m_device);
}

// The caller must hold the lock, because the callback clears voices as they end.
bool SdlAudioDevice::InUse(const Buffer* buffer) const {
    for (const Voice& v : m_voices)
        if (v.buffer == buffer) return true;
    return false;
}

const SdlAudioDevice::Buffer* SdlAudioDevice::BufferFor(const engine::AudioClip& clip) {
    ++m_clock;
    // The same clip object with the same sample storage: its copy is still good.
    for (auto& b : m_buffers)
        if (b->source == &clip && b->sourceData == clip.samples.data() &&
            b->sourceSize == clip.samples.size() && b->sampleRate == clip.sampleRate) {
            b->lastUse = m_clock;
            return b.get();
        }
    std::unique_ptr<Buffer> fresh;
    if (static_cast<int>(m_buffers.size()) >= kMaxClips) {
        // Reuse the least recently played copy that no voice is reading.
        Lock();
        auto victim = m_buffers.end();
        for (auto it = m_buffers.begin(); it != m_buffers.end(); ++it)
            if (!InUse(it->get()) && (victim == m_buffers.end() || (*it)->lastUse < (*victim)->lastUse))
                victim = it;
        if (victim != m_buffers.end()) {
            // Taking the object out before the erase keeps its sample storage for the next clip.
            // No voice points to it, so it can be refilled after the lock is released.
            fresh = std::move(*victim);
            m_buffers.erase(victim);
        }
        Unlock();
        if (!fresh) return nullptr; // every copy is playing: skip this sound
    } else {
        fresh = std::make_unique<Buffer>();
    }
    fresh->source = &clip;
    fresh->sourceData = clip.samples.data();
    fresh->sourceSize = clip.samples.size();
    fresh->sampleRate = clip.sampleRate;
    fresh->samples.assign(clip.samples.begin(), clip.samples.end());
    fresh->lastUse = m_clock;
    m_buffers.push_back(std::move(fresh));
    return m_buffers.back().get();
}

void SdlAudioDevice::Play(const engine::AudioClip& clip, float volume, float pitch) {
    // Mix needs at least one sample to compute the last index, and a rate of zero would give a
    // step that never reaches the end.
    if (clip.samples.empty() || clip.sampleRate <= 0 || volume <= 0) return;
    if (!m_device && !m_offline) return; // silent: no device opened
    const Buffer* buffer = BufferFor(clip);
    if (!buffer) return;
    Voice voice;
    voice.buffer = buffer;
    // A 22050 Hz clip at pitch 1 on a 44100 Hz output advances 0.5 samples per frame; at pitch 2
    // it advances 1. The lower pitch bound keeps the voice moving.
    voice.step = static_cast<double>(std::clamp(pitch, 0.05f, 8.0f)) * buffer->sampleRate / m_sampleRate;
    voice.volume = std::min(volume, 1.0f);
    Lock();
    voice.started = ++m_clock;
    // A free voice, else the one that has played longest.
    Voice* slot = &m_voices[0];
    for (Voice& v : m_voices) {
        if (!v.buffer) {
            slot = &v;
            break;
        }
        if (v.started < slot->started) slot = &v;
    }
    *slot = voice;
    Unlock();
}

void SdlAudioDevice::Stop(const engine::AudioClip& clip) {
    Lock();
    // Clips are matched by address, so copies made before and after a change of the clip's sample
    // storage both stop. The copy itself stays for a later Play.
    for (Voice& v : m_voices)
        if (v.buffer && v.buffer->source == &clip) v.buffer = nullptr;
    Unlock();
}

int SdlAudioDevice::ActiveVoices() const {
    Lock();
    int n = 0;
    for (const Voice& v : m_voices)
        n += v.buffer ? 1 : 0;
    Unlock();
    return n;
}

void SdlAudioDevice::Callback(void* self, Uint8* stream, int bytes) {
    auto* device = static_cast<SdlAudioDevice*>(self);
    const int frames = bytes / static_cast<int>(sizeof(float)) / device->m_channels;
    device->Mix(reinterpret_cast<float*>(stream), frames);
}

void SdlAudioDevice::Mix(float* out, int frames) {
    const int channels = m_channels;
    std::memset(out, 0, sizeof(float) * static_cast<size_t>(frames) * static_cast<size_t>(channels));
    for (Voice& v : m_voices) {
        if (!v.buffer) continue;
        const float* s = v.buffer->samples.data();
        const double size = static_cast<double>(v.buffer->samples.size());
        const size_t lastIndex = v.buffer->samples.size() - 1;
        for (int f = 0; f < frames; ++f) {
            if (v.position >= size) {
                v.buffer = nullptr;
                break;
            }
            const size_t i = static_cast<size_t>(v.position);
            const float frac = static_cast<float>(v.position - static_cast<double>(i));
            // Past the last sample the curve runs towards zero. At position 1.25, between samples
            // 0.4 and 0.8, the value is 0.5 before the volume.
            const float next = i < lastIndex ? s[i + 1] : 0.0f;
            const float sample = (s[i] + (next - s[i]) * frac) * v.volume;
            for (int c = 0; c < channels; ++c)
                out[f * channels + c] += sample;
            v.position += v.step;
        }
        // A clip that ends exactly with this block is freed now, so ActiveVoices does not count it
        // until the next one.
        if (v.buffer && v.position >= size) v.buffer = nullptr;
    }
    const size_t total = static_cast<size_t>(frames) * static_cast<size_t>(channels);
    // Voices add up: two at 0.8 make 1.6, which is cut to 1.
    for (size_t i = 0; i < total; ++i)
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

} // namespace platform
