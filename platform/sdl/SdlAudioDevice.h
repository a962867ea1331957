// The engine's AudioDevice over SDL audio: a mixer of up to 16 voices, each a clip
// played at a volume and a pitch (resampled by linear interpolation), mixed on
// SDL's audio thread. When no audio device opens, it plays silently after one warning.
#pragma once
// Private to platform/sdl: only its own files include this header.

#include "engine/audio/Audio.h"

#include <SDL.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

class SdlAudioDevice final : public engine::AudioDevice {
public:
    static constexpr int kMaxVoices = 16;
    static constexpr int kMaxClips = 64;

    // Opens the default output (float samples, 44100 Hz, stereo if it can).
    SdlAudioDevice();
    // A device that only mixes on request (no SDL audio), for tests.
    struct Offline {};
    SdlAudioDevice(Offline, int sampleRate, int channels);
    ~SdlAudioDevice() override;
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

    void Play(const engine::AudioClip& clip, float volume, float pitch) override;
    void Stop(const engine::AudioClip& clip) override;

    bool IsOpen() const { return m_device != 0; }
    int SampleRate() const { return m_sampleRate; }
    int Channels() const { return m_channels; }
    int ActiveVoices() const;
    // Mixes the next frames into out (frames × channels floats, interleaved).
    void Mix(float* out, int frames);

private:
    // A copy of a clip's samples: the game may free or change its clip while it plays.
    struct Buffer {
        const engine::AudioClip* source;
        const float* sourceData;
        size_t sourceSize;
        int sampleRate;
        std::vector<float> samples;
        uint64_t lastUse;
    };
    struct Voice {
        const Buffer* buffer = nullptr; // null: free
        double position = 0;            // in source samples
        double step = 1;                // source samples per output frame
        float volume = 1;
        uint64_t started = 0;
    };

    static void Callback(void* self, Uint8* stream, int bytes);
    const Buffer* BufferFor(const engine::AudioClip& clip);
    bool InUse(const Buffer* buffer) const;
    void Lock() const;
    void Unlock() const;

    SDL_AudioDeviceID m_device = 0;
    bool m_ownsSubsystem = false;
    bool m_offline = false;
    int m_sampleRate = 44100;
    int m_channels = 2;
    std::array<Voice, kMaxVoices> m_voices{};
    std::vector<std::unique_ptr<Buffer>> m_buffers;
    uint64_t m_clock = 0;
};

} // namespace platform
