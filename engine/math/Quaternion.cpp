/*
 * Builds rotations from degrees and reads a heading back.
 */
#include "engine/math/Quaternion.h"

#include <numbers>

namespace engine {

namespace {
constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;
}

Quaternion Quaternion::AngleAxis(float degrees, Vec3 axis) {
    float len = axis.Magnitude();
    // A zero axis has no direction, and normalising it would divide by zero.
    if (len <= 0) return Identity();
    axis = axis / len;
    float half = degrees * kDegToRad * 0.5f;
    float s = std::sin(half);
    return {axis.x * s, axis.y * s, axis.z * s, std::cos(half)};
}

Quaternion Quaternion::Euler(Vec3 d) {
    // z first, then x, then y.
    return AngleAxis(d.y, {0, 1, 0}) * AngleAxis(d.x, {1, 0, 0}) * AngleAxis(d.z, {0, 0, 1});
}

float Quaternion::Yaw() const {
    // Turns +z by the rotation: if it lands on +x, the yaw is 90.
    Vec3 f = (*this) * Vec3{0, 0, 1};
    return std::atan2(f.x, f.z) / kDegToRad;
}

} // namespace engine
