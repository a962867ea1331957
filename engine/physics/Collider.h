// Box colliders, rigid bodies and the ray type. A collider is either solid or a
// trigger volume; triggers report colliders that leave them (see PhysicsWorld).
#pragma once

#include "engine/math/Quaternion.h"
#include "engine/math/Vector.h"
#include "engine/scene/Component.h"

namespace engine {

struct Ray {
    Vec3 origin;
    Vec3 direction; // unit length
    Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

class Collider : public Component {
public:
    bool IsTrigger() const { return m_isTrigger; }
    void SetIsTrigger(bool trigger) { m_isTrigger = trigger; }
    // The axis-aligned world box that encloses the collider.
    virtual Bounds WorldBounds() const = 0;
    // Distance along the ray to the first point of the collider, if it is hit.
    bool Raycast(const Ray& ray, float& distance) const;
    // Whether the collider takes part in trigger contacts (it or an ancestor has a Rigidbody).
    bool HasRigidbody() const { return m_hasRigidbody; }

    void OnEnable() override;
    void OnDisable() override;

private:
    bool m_isTrigger = false;
    bool m_hasRigidbody = false;
};

class BoxCollider : public Behaviour<BoxCollider, Collider> {
public:
    Vec3 Center() const { return m_center; }
    void SetCenter(Vec3 c) { m_center = c; }
    Vec3 Size() const { return m_size; }
    void SetSize(Vec3 s) { m_size = s; }
    Bounds WorldBounds() const override;

private:
    // What the world box is made of: the same bits give the same box. Each physics step
    // asks for the boxes of every pair, several steps a frame, mostly of still objects.
    struct Frame {
        Vec3 position;
        Quaternion rotation;
        Vec3 scale, center, size;
    };
    Vec3 m_center;
    Vec3 m_size{1, 1, 1};
    mutable bool m_hasBounds = false;
    mutable Frame m_boundsFrame{};
    mutable Bounds m_bounds{};
};

// Marks an object whose colliders move under code control and take part in trigger contacts.
class Rigidbody : public Behaviour<Rigidbody> {
public:
    bool IsKinematic() const { return m_kinematic; }
    void SetIsKinematic(bool k) { m_kinematic = k; }

private:
    bool m_kinematic = true;
};

} // namespace engine
