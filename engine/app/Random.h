// Seeded uniform random numbers (PCG32), reproducible for a given seed.
#pragma once

#include <cstdint>

namespace engine {

class Random {
public:
    explicit Random(uint64_t seed = 0x853c49e6748fea9bULL) { Seed(seed); }
    void Seed(uint64_t seed) {
        m_state = 0;
        Next();
        m_state += seed;
        Next();
    }
    uint32_t Next() {
        uint64_t old = m_state;
        m_state = old * 6364136223846793005ULL + 1442695040888963407ULL;
        uint32_t xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
        uint32_t rot = static_cast<uint32_t>(old >> 59u);
        return (xorshifted >> rot) | (xorshifted << ((-rot) & 31));
    }
    // Uniform in [0, 1], both ends included.
    float Value() { return static_cast<float>(Next() >> 8) / static_cast<float>((1u << 24) - 1); }
    // Uniform in [min, max], both ends included.
    float Range(float min, float max) { return min + (max - min) * Value(); }
    // Uniform integer in [min, maxExclusive); min when the range is empty.
    int Range(int min, int maxExclusive) {
        if (maxExclusive <= min) return min;
        return min + static_cast<int>(Next() % static_cast<uint32_t>(maxExclusive - min));
    }

private:
    uint64_t m_state = 0;
};

} // namespace engine
