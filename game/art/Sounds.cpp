#include "game/art/Sounds.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace game::art {

namespace {

constexpr int kRate = 44100;
constexpr float kTwoPi = 2 * std::numbers::pi_v<float>;

engine::AudioClip Click() {
    engine::AudioClip c{"Click", kRate, {}};
    const int n = kRate * 6 / 100;
    c.samples.resize(n);
    for (int i = 0; i < n; ++i) {
        float t = static_cast<float>(i) / kRate;
        float env = std::exp(-t * 90);
        c.samples[i] = 0.6f * env * std::sin(kTwoPi * (1400 - 6000 * t) * t);
    }
    return c;
}

engine::AudioClip Coin() {
    engine::AudioClip c{"Coin", kRate, {}};
    const int n = kRate * 25 / 100;
    c.samples.resize(n);
    for (int i = 0; i < n; ++i) {
        float t = static_cast<float>(i) / kRate;
        float f = t < 0.07f ? 988 : 1319;
        c.samples[i] = 0.35f * std::exp(-t * 12) * (std::sin(kTwoPi * f * t) > 0 ? 1.0f : -1.0f) * 0.5f;
    }
    return c;
}

// A cluck: a short, falling, buzzy tone with a few harmonics and a wobble.
engine::AudioClip Cluck(const char* name, float base, float length, int bursts) {
    engine::AudioClip c{name, kRate, {}};
    const int n = static_cast<int>(kRate * length);
    c.samples.resize(n);
    float phase = 0;
    for (int i = 0; i < n; ++i) {
        float t = static_cast<float>(i) / kRate;
        float burst = std::fmod(t * bursts / length, 1.0f);
        float env = std::sin(std::numbers::pi_v<float> * burst) * std::exp(-t * 3);
        float f = base * (1.25f - 0.5f * burst) * (1 + 0.04f * std::sin(kTwoPi * 30 * t));
        phase += kTwoPi * f / kRate;
        float v = std::sin(phase) + 0.5f * std::sin(2 * phase) + 0.25f * std::sin(3 * phase);
        c.samples[i] = 0.3f * env * v;
    }
    return c;
}

// The frequency of a note, in semitones from A4 (440 Hz).
float Note(int semitones) {
    return 440.0f * std::pow(2.0f, static_cast<float>(semitones) / 12.0f);
}

enum class Wave { Sine, Triangle, Square };

// Adds one tone to the clip: a quick attack, then an exponential decay; `sweep` bends the
// pitch linearly over the tone (0.5: half again as high at its end). The wave and the decay
// are stepped from sample to sample (a turn of the sine's point, a phase kept in [0, 2pi)
// for the others, a product for the decay) instead of a sine and an exponential per
// sample: the music loop alone is millions of samples, and the browser makes them all
// before its first frame. The phase moves on before each sample is taken.
void AddTone(engine::AudioClip& c, float start, float length, float frequency, float gain, Wave wave,
             float decay = 6, float sweep = 0) {
    constexpr double kPi = std::numbers::pi;
    const int first = static_cast<int>(start * kRate);
    const int count = static_cast<int>(length * kRate);
    if (static_cast<int>(c.samples.size()) < first + count) c.samples.resize(static_cast<size_t>(first + count));
    float* out = c.samples.data() + first;
    const double step = 2 * kPi * frequency / kRate;
    const double bend = step * sweep / (static_cast<double>(length) * kRate); // added to the step per sample
    // The float functions the other clips use (double ones would add their tables to the
    // browser's download); the turn is made exactly one in size, so the sine keeps its level.
    const double turnSin = std::sin(static_cast<float>(step)), turnCos = std::sqrt(1 - turnSin * turnSin);
    const double fade = std::exp(-decay / static_cast<float>(kRate));
    const double attack = 1.0 / (0.006 * kRate), release = 1.0 / (0.02 * kRate);
    double phase = 0, sine = 0, cosine = 1, envelope = gain;
    for (int i = 0; i < count; ++i) {
        phase += step + bend * i;
        if (phase >= 2 * kPi) phase -= 2 * kPi;
        double value;
        if (wave == Wave::Triangle) {
            value = (phase < kPi / 2 ? phase : phase < 3 * kPi / 2 ? kPi - phase : phase - 2 * kPi) * (2 / kPi);
        } else if (wave == Wave::Square) {
            value = phase < kPi ? 0.5 : -0.5;
        } else if (bend != 0) {
            value = std::sin(static_cast<float>(phase));
        } else {
            const double s = sine * turnCos + cosine * turnSin;
            cosine = cosine * turnCos - sine * turnSin;
            sine = s;
            value = sine;
        }
        const double rise = i * attack, fall = (count - i) * release;
        const double edge = rise < 1 ? (rise < fall ? rise : fall) : fall < 1 ? fall : 1;
        out[i] += static_cast<float>(envelope * edge * value);
        envelope *= fade;
    }
}

// Adds a burst of noise (the rattle of a till drawer), from a fixed seed.
void AddNoise(engine::AudioClip& c, float start, float length, float gain, float decay) {
    const int first = static_cast<int>(start * kRate);
    const int count = static_cast<int>(length * kRate);
    if (static_cast<int>(c.samples.size()) < first + count) c.samples.resize(static_cast<size_t>(first + count));
    unsigned state = 0x2545F491u;
    float low = 0;
    for (int i = 0; i < count; ++i) {
        state = state * 1664525u + 1013904223u;
        const float white = static_cast<float>(state >> 8) / static_cast<float>(1u << 24) * 2 - 1;
        low += 0.35f * (white - low); // a little darker than white noise
        const float t = static_cast<float>(i) / kRate;
        c.samples[static_cast<size_t>(first + i)] += gain * std::exp(-t * decay) * low;
    }
}

engine::AudioClip Clip(const char* name) {
    return engine::AudioClip{name, kRate, {}};
}

engine::AudioClip Buy() {
    engine::AudioClip c = Clip("Buy");
    AddTone(c, 0.00f, 0.09f, Note(3), 0.30f, Wave::Triangle, 10);
    AddTone(c, 0.07f, 0.22f, Note(10), 0.32f, Wave::Triangle, 9);
    AddTone(c, 0.07f, 0.22f, Note(15), 0.10f, Wave::Sine, 12);
    return c;
}

engine::AudioClip Sell() {
    engine::AudioClip c = Clip("Sell");
    AddNoise(c, 0.0f, 0.08f, 0.25f, 40);
    AddTone(c, 0.05f, 0.45f, Note(22), 0.22f, Wave::Sine, 7);
    AddTone(c, 0.05f, 0.45f, Note(29), 0.14f, Wave::Sine, 8);
    AddTone(c, 0.05f, 0.30f, Note(34), 0.06f, Wave::Sine, 12);
    return c;
}

engine::AudioClip LevelUp() {
    engine::AudioClip c = Clip("LevelUp");
    const int notes[] = {3, 7, 10, 15};
    for (int i = 0; i < 4; ++i)
        AddTone(c, 0.11f * i, i == 3 ? 0.7f : 0.16f, Note(notes[i]), 0.26f, Wave::Square, i == 3 ? 3.5f : 8);
    AddTone(c, 0.33f, 0.7f, Note(10), 0.12f, Wave::Triangle, 3.5f);
    AddTone(c, 0.33f, 0.7f, Note(7), 0.10f, Wave::Triangle, 3.5f);
    return c;
}

engine::AudioClip NewFloor() {
    engine::AudioClip c = Clip("NewFloor");
    AddTone(c, 0.0f, 0.35f, Note(-2), 0.30f, Wave::Triangle, 4, 1.0f); // a rising swoop
    const int chord[] = {3, 7, 10, 14};
    for (int i = 0; i < 4; ++i) AddTone(c, 0.28f + 0.03f * i, 0.6f, Note(chord[i]), 0.13f, Wave::Triangle, 4);
    return c;
}

engine::AudioClip Reward() {
    engine::AudioClip c = Clip("Reward");
    const int notes[] = {22, 26, 29, 34, 29, 34};
    for (int i = 0; i < 6; ++i) AddTone(c, 0.06f * i, 0.2f, Note(notes[i]), 0.16f, Wave::Square, 14);
    return c;
}

engine::AudioClip VideoReward() {
    engine::AudioClip c = Clip("VideoReward");
    const int notes[] = {10, 14, 17, 22, 26, 29};
    for (int i = 0; i < 6; ++i) AddTone(c, 0.05f * i, 0.9f - 0.05f * i, Note(notes[i]), 0.10f, Wave::Triangle, 3);
    AddTone(c, 0.30f, 0.6f, Note(34), 0.08f, Wave::Sine, 5);
    return c;
}

engine::AudioClip Refused() {
    engine::AudioClip c = Clip("Refused");
    AddTone(c, 0.00f, 0.10f, Note(-14), 0.30f, Wave::Square, 6);
    AddTone(c, 0.13f, 0.16f, Note(-17), 0.30f, Wave::Square, 6);
    return c;
}

engine::AudioClip Tap() {
    engine::AudioClip c = Clip("Tap");
    AddTone(c, 0.0f, 0.08f, Note(5), 0.55f, Wave::Sine, 30, -0.6f); // a soft falling pop
    AddNoise(c, 0.0f, 0.02f, 0.15f, 120);
    return c;
}

engine::AudioClip Music() {
    // Four chords of four seconds at 80 beats a minute: a soft pad, a plucked bass and a
    // slow arpeggio; the last beat rings out into the first, so the loop has no seam.
    engine::AudioClip c = Clip("Music");
    c.samples.assign(static_cast<size_t>(16 * kRate), 0.0f);
    const float beat = 0.75f;
    const int chords[4][3] = {{-9, -5, -2}, {-4, 0, 3}, {-7, -4, 0}, {-2, 2, 5}}; // C, F, Am, G
    const int bass[4] = {-21, -16, -24, -14};
    engine::AudioClip part = Clip("MusicPart");
    for (int bar = 0; bar < 4; ++bar) {
        const float start = bar * 4.0f;
        for (int n : chords[bar]) AddTone(part, start, 4.0f, Note(n), 0.05f, Wave::Sine, 0.35f);
        AddTone(part, start, 1.4f, Note(bass[bar]), 0.16f, Wave::Triangle, 2.5f);
        AddTone(part, start + 2 * beat, 1.4f, Note(bass[bar]), 0.10f, Wave::Triangle, 2.5f);
        for (int step = 0; step < 5; ++step) {
            const int n = chords[bar][step % 3] + (step >= 3 ? 24 : 12);
            AddTone(part, start + step * beat, 0.9f, Note(n), 0.045f, Wave::Triangle, 4);
        }
    }
    // Fold anything past the end back onto the start.
    for (size_t i = 0; i < part.samples.size(); ++i) c.samples[i % c.samples.size()] += part.samples[i];
    return c;
}

} // namespace

// Each clip is synthesised on its first use and kept for the life of the process.
template <engine::AudioClip (*Make)()>
const engine::AudioClip& Cached() {
    static const engine::AudioClip clip = Make();
    return clip;
}

const engine::AudioClip& BuySound() { return Cached<Buy>(); }
const engine::AudioClip& SellSound() { return Cached<Sell>(); }
const engine::AudioClip& LevelUpSound() { return Cached<LevelUp>(); }
const engine::AudioClip& NewFloorSound() { return Cached<NewFloor>(); }
const engine::AudioClip& RewardSound() { return Cached<Reward>(); }
const engine::AudioClip& VideoRewardSound() { return Cached<VideoReward>(); }
const engine::AudioClip& RefusedSound() { return Cached<Refused>(); }
const engine::AudioClip& TapSound() { return Cached<Tap>(); }
const engine::AudioClip& MusicLoop() { return Cached<Music>(); }

const engine::AudioClip& ClickSound() {
    static const engine::AudioClip clip = Click();
    return clip;
}

const engine::AudioClip& CoinSound() {
    static const engine::AudioClip clip = Coin();
    return clip;
}

const std::vector<const engine::AudioClip*>& ChickenSounds() {
    static const engine::AudioClip a = Cluck("Chicken1", 620, 0.35f, 2);
    static const engine::AudioClip b = Cluck("Chicken2", 540, 0.5f, 3);
    static const engine::AudioClip c = Cluck("Chicken3", 700, 0.28f, 1);
    static const std::vector<const engine::AudioClip*> all = {&a, &b, &c};
    return all;
}

} // namespace game::art
