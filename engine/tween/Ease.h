// Easing curves: t in 0..1 to progress in 0..1.
#pragma once

namespace engine {

enum class Ease { Linear, OutQuad, OutCubic, InOutQuad };

constexpr float Evaluate(Ease ease, float t) {
    switch (ease) {
    case Ease::Linear: return t;
    case Ease::OutQuad: return -t * (t - 2);
    case Ease::OutCubic: {
        float u = t - 1;
        return u * u * u + 1;
    }
    case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
    }
    return t;
}

} // namespace engine
