#include "game/art/Sounds.h"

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

} // namespace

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
