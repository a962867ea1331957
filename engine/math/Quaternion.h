// Rotations as unit quaternions, with Euler angles in degrees (applied z, x, y as a
// scene editor does) for the few places that turn objects.
#pragma once

#include "engine/math/Vector.h"

namespace engine {

struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;

    static constexpr Quaternion Identity() { return {}; }
    static Quaternion AngleAxis(float degrees, Vec3 axis);
    static Quaternion Euler(Vec3 degrees);
    static Quaternion Euler(float x, float y, float z) { return Euler(Vec3{x, y, z}); }
    // Rotation about the vertical (y) axis that turns +x... the yaw of this rotation, in degrees.
    float Yaw() const;

    Quaternion operator*(const Quaternion& q) const {
        return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y - x * q.z + y * q.w + z * q.x,
                w * q.z + x * q.y - y * q.x + z * q.w, w * q.w - x * q.x - y * q.y - z * q.z};
    }
    Vec3 operator*(Vec3 v) const {
        Vec3 u{x, y, z};
        Vec3 t = Vec3::Cross(u, v) * 2.0f;
        return v + t * w + Vec3::Cross(u, t);
    }
    Quaternion Inverse() const { return {-x, -y, -z, w}; }
    bool operator==(const Quaternion&) const = default;
};

} // namespace engine
