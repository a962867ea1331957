// The colliders of the running scene: raycasts that return the first hit, and
// trigger contacts. Each physics step compares the colliders overlapping each
// trigger with those of the step before, and reports colliders that left (both
// still enabled) to the components of the trigger's object and of the collider's.
// A collider that is disabled or removed while inside simply drops out, unreported.
#pragma once

#include "engine/physics/Collider.h"
#include "engine/scene/Object.h"

#include <vector>

namespace engine {

struct RaycastHit {
    Collider* collider = nullptr;
    Vec3 point;
    float distance = 0;
};

class PhysicsWorld {
public:
    // The first collider along the ray (solid and, unless excluded, trigger ones).
    bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = 1e30f, bool includeTriggers = true) const;
    // One step: updates trigger contacts and reports exits.
    void Step();

    void Add(Collider& c);
    void Remove(Collider& c);
    size_t ColliderCount() const { return m_colliders.size(); }

private:
    struct Contact {
        Ref<Collider> trigger;
        Ref<Collider> other;
        bool operator==(const Contact& o) const { return trigger.Raw() == o.trigger.Raw() && other.Raw() == o.other.Raw(); }
    };
    std::vector<Collider*> m_colliders;
    std::vector<Contact> m_contacts, m_next, m_exits;
};

} // namespace engine
