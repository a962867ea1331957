// The colliders of the running scene: raycasts that return the first hit, and
// trigger contacts. Each physics step compares the colliders overlapping each
// trigger with those of the step before and collects the colliders that left into
// an array; the engine hands them to components after the step (both still enabled).
// A collider that is disabled or removed while inside simply drops out, unreported.
// The step itself calls no component.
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

// A trigger and a collider that overlapped it in the step before, or overlap it now.
struct TriggerContact {
    Ref<Collider> trigger;
    Ref<Collider> other;
    bool operator==(const TriggerContact& o) const {
        return trigger.Raw() == o.trigger.Raw() && other.Raw() == o.other.Raw();
    }
};
// A collider that left a trigger during the last step.
using TriggerExit = TriggerContact;

class PhysicsWorld {
public:
    // The first collider along the ray (solid and, unless excluded, trigger ones).
    bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = 1e30f, bool includeTriggers = true) const;
    // One step: updates the trigger contacts and collects the exits.
    void Step();
    // What the last step found, valid until the next step.
    const std::vector<TriggerContact>& Contacts() const { return m_contacts; }
    const std::vector<TriggerExit>& TriggerExits() const { return m_exits; }

    void Add(Collider& c);
    void Remove(Collider& c);
    size_t ColliderCount() const { return m_colliders.size(); }

private:
    std::vector<Collider*> m_colliders;
    std::vector<TriggerContact> m_contacts, m_next;
    std::vector<TriggerExit> m_exits;
};

} // namespace engine
