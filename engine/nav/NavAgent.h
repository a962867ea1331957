// A walking agent on the navigation mesh: it moves its object towards a destination
// at its speed over the surface it stands on, turning to face where it goes. It
// never passes its destination, however long the frame. A destination off the
// surface is approached as far as the surface allows.
#pragma once

#include "engine/math/Quaternion.h"
#include "engine/math/Vector.h"
#include "engine/scene/Component.h"

namespace engine {

class NavSurface;

class NavAgent : public Behaviour<NavAgent> {
public:
    float Speed() const { return m_speed; }
    void SetSpeed(float s) { m_speed = s; }
    float AngularSpeed() const { return m_angularSpeed; }
    void SetAngularSpeed(float degreesPerSecond) { m_angularSpeed = degreesPerSecond; }
    bool IsStopped() const { return m_stopped; }
    void SetIsStopped(bool stopped) { m_stopped = stopped; }
    // Height of the object above the surface.
    float BaseOffset() const { return m_baseOffset; }
    void SetBaseOffset(float o) { m_baseOffset = o; }

    // Only while the agent is enabled and on the mesh; returns whether it was accepted.
    bool SetDestination(Vec3 world);
    Vec3 Destination() const { return m_destination; }
    bool HasDestination() const { return m_hasDestination; }
    // Enabled and standing on a surface that is still there and enabled.
    bool IsOnNavMesh() const;
    float RemainingDistance() const;
    // World units per second of the last step (zero while standing).
    Vec3 Velocity() const { return m_velocity; }

    // Its per-frame step is called by a component of its object made after it (from that
    // one's own per-frame step, through StepNow) instead of by the scene: the same order,
    // with one entry less in the scene's list. Before the agent wakes.
    void LeaveStepToOwner() { LeaveSteps(kStepUpdate); }
    // The per-frame step, for the owner to call: runs when the scene would have run it.
    void StepNow() {
        if (!(Steps() & kStepUpdate) && IsActiveAndEnabled() && HasStarted()) NavAgent::Update();
    }

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    // The turn towards the direction of travel, when it does not face it yet.
    void Turn(Transform& t, Vec3 dir, float dt);

    // The surface it stands on while it is there and enabled, else null.
    NavSurface* Surface() const;

    Ref<NavSurface> m_surface; // a surface may be removed while agents stand on it
    Vec3 m_destination;
    Vec3 m_velocity;
    // The direction it last turned fully towards, and its rotation then.
    Vec3 m_facedDirection;
    Quaternion m_facedRotation;
    float m_speed = 3.5f;
    float m_angularSpeed = 720;
    float m_baseOffset = 0;
    bool m_stopped = false;
    bool m_hasDestination = false;
};

} // namespace engine
