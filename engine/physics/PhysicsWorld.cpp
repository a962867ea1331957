/*
 * Keeps the registered colliders in the order they were added and tests them one by one for
 * raycasts and trigger contacts. Each step builds a fresh contact list, and the previous list
 * serves as the baseline for finding exits.
 */
#include "engine/physics/PhysicsWorld.h"


#include <algorithm>

namespace engine {

void PhysicsWorld::Add(Collider& c) {
    if (std::find(m_colliders.begin(), m_colliders.end(), &c) == m_colliders.end()) m_colliders.push_back(&c);
}

void PhysicsWorld::Remove(Collider& c) {
    std::erase(m_colliders, &c);
    // Without this the next step would miss the pair and report the removed collider as an exit.
    std::erase_if(m_contacts, [&c](const TriggerContact& k) { return k.trigger.Raw() == &c || k.other.Raw() == &c; });
}

bool PhysicsWorld::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, bool includeTriggers) const {
    bool found = false;
    float best = maxDistance;
    for (Collider* c : m_colliders) {
        if (!includeTriggers && c->IsTrigger()) continue;
        float d;
        // A hit at exactly maxDistance still counts.
        if (c->Raycast(ray, d) && d <= best) {
            if (found && d == best) continue; // ties go to the earlier collider
            best = d;
            hit.collider = c;
            found = true;
        }
    }
    if (found) {
        hit.distance = best;
        hit.point = ray.GetPoint(best);
    }
    return found;
}

void PhysicsWorld::Step() {
    m_next.clear();
    for (size_t i = 0; i < m_colliders.size(); ++i) {
        Collider* trigger = m_colliders[i];
        if (!trigger->IsTrigger()) continue;
        Bounds tb = trigger->WorldBounds();
        for (size_t j = 0; j < m_colliders.size(); ++j) {
            Collider* other = m_colliders[j];
            if (other == trigger) continue;
            // Two triggers make one contact, not one each way: each side hears of an exit once.
            if (other->IsTrigger() && j < i) continue;
            if (!other->HasRigidbody() && !trigger->HasRigidbody()) continue;
            if (tb.Intersects(other->WorldBounds())) m_next.push_back({trigger, other});
        }
    }
    m_exits.clear();
    // Must run before the swap, while m_contacts still holds the previous step. Pairs compare by
    // role, and since removal keeps the order of m_colliders, two overlapping triggers keep their
    // roles between steps.
    for (const TriggerContact& k : m_contacts)
        if (std::find(m_next.begin(), m_next.end(), k) == m_next.end()) m_exits.push_back(k);
    m_contacts.swap(m_next);
}

} // namespace engine
