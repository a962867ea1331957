/*
 * Registers colliders with the physics world while they are enabled and answers rays against their
 * world boxes. Rays meet the axis-aligned box, so a turned collider can be hit outside its actual
 * shape.
 */
#include "engine/physics/Collider.h"

#include "engine/loop/Engine.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/GameObject.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace engine {

void Collider::OnEnable() {
    // Looked up only here: a Rigidbody added later counts from the next enable.
    m_hasRigidbody = GetGameObject().GetComponentInParent<Rigidbody>() != nullptr;
    GetEngine().Physics().Add(*this);
}

void Collider::OnDisable() { GetEngine().Physics().Remove(*this); }

bool Collider::Raycast(const Ray& ray, float& distance) const {
    Bounds b = WorldBounds();
    Vec3 lo = b.Min(), hi = b.Max();
    // Starting at 0 drops boxes behind the origin and makes a ray that starts inside report
    // distance 0.
    float tmin = 0, tmax = std::numeric_limits<float>::max();
    const float o[3] = {ray.origin.x, ray.origin.y, ray.origin.z};
    const float d[3] = {ray.direction.x, ray.direction.y, ray.direction.z};
    const float l[3] = {lo.x, lo.y, lo.z}, h[3] = {hi.x, hi.y, hi.z};
    for (int i = 0; i < 3; ++i) {
        // The ray runs parallel to these two faces, so it can hit only if its origin lies between
        // them.
        if (std::abs(d[i]) < 1e-12f) {
            if (o[i] < l[i] || o[i] > h[i]) return false;
            continue;
        }
        float t1 = (l[i] - o[i]) / d[i], t2 = (h[i] - o[i]) / d[i];
        if (t1 > t2) std::swap(t1, t2);
        tmin = std::max(tmin, t1);
        tmax = std::min(tmax, t2);
        if (tmin > tmax) return false;
    }
    distance = tmin;
    return true;
}

Bounds BoxCollider::WorldBounds() const {
    const Transform& t = GetTransform();
    const Frame frame{t.Position(), t.Rotation(), t.LossyScale(), m_center, m_size};
    static_assert(sizeof(Frame) == 16 * sizeof(float)); // no padding: compared as bytes
    // Comparing bits can only err towards rebuilding: 0 and -0 differ here but give the same box.
    if (m_hasBounds && std::memcmp(&frame, &m_boundsFrame, sizeof frame) == 0) return m_bounds;
    m_hasBounds = true;
    m_boundsFrame = frame;
    Vec3 half = m_size * 0.5f;
    Vec3 corners[8];
    for (int i = 0; i < 8; ++i)
        corners[i] = m_center + Vec3{(i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y, (i & 4) ? half.z : -half.z};
    // After a rotation any corner may be the outermost, so all eight are transformed and enclosed.
    GetTransform().TransformPoints(corners, corners, 8);
    Bounds out{corners[0], {}};
    for (int i = 1; i < 8; ++i) out.Encapsulate({corners[i], {}});
    m_bounds = out;
    return out;
}

} // namespace engine
