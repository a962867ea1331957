#include "engine/loop/Engine.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavSurface.h"
#include "engine/scene/GameObject.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

namespace {
constexpr float kSnapTolerance = 0.75f; // how far off a surface an agent may be enabled
}

// --- NavSurface ---------------------------------------------------------------

float NavSurface::Height() const { return GetTransform().Position().y; }

bool NavSurface::ContainsXZ(Vec3 world, float tolerance) const {
    Vec3 local = GetTransform().InverseTransformPoint(world);
    return std::abs(local.x - m_center.x) <= m_size.x / 2 + tolerance &&
           std::abs(local.z - m_center.y) <= m_size.y / 2 + tolerance;
}

Vec3 NavSurface::ClosestPoint(Vec3 world) const {
    Vec3 local = GetTransform().InverseTransformPoint(world);
    local.x = std::clamp(local.x, m_center.x - m_size.x / 2, m_center.x + m_size.x / 2);
    local.z = std::clamp(local.z, m_center.y - m_size.y / 2, m_center.y + m_size.y / 2);
    local.y = 0;
    return GetTransform().TransformPoint(local);
}

void NavSurface::OnEnable() { GetEngine().Nav().Add(*this); }
void NavSurface::OnDisable() { GetEngine().Nav().Remove(*this); }

// --- NavMesh ------------------------------------------------------------------

void NavMesh::Add(NavSurface& s) {
    if (std::find(m_surfaces.begin(), m_surfaces.end(), &s) == m_surfaces.end()) m_surfaces.push_back(&s);
}
void NavMesh::Remove(NavSurface& s) { std::erase(m_surfaces, &s); }

NavSurface* NavMesh::SurfaceAt(Vec3 world, float tolerance) const {
    for (auto it = m_surfaces.rbegin(); it != m_surfaces.rend(); ++it)
        if ((*it)->ContainsXZ(world, tolerance)) return *it;
    return nullptr;
}

// --- NavAgent -----------------------------------------------------------------

void NavAgent::OnEnable() {
    // Like a real agent, it is placed onto the mesh when enabled, if it is near one.
    Transform& t = GetTransform();
    Vec3 p = t.Position();
    NavSurface* surface = GetEngine().Nav().SurfaceAt(p, kSnapTolerance);
    m_surface = surface;
    if (surface) {
        Vec3 on = surface->ClosestPoint(p);
        on.y += m_baseOffset;
        t.SetPosition(on);
    }
    m_hasDestination = false;
    m_velocity = {};
}

void NavAgent::OnDisable() {
    m_surface = nullptr;
    m_velocity = {};
}

NavSurface* NavAgent::Surface() const {
    NavSurface* s = m_surface.Get();
    return s && s->IsActiveAndEnabled() ? s : nullptr;
}

bool NavAgent::IsOnNavMesh() const { return IsActiveAndEnabled() && Surface() != nullptr; }

bool NavAgent::SetDestination(Vec3 world) {
    if (!IsOnNavMesh()) return false;
    m_destination = Surface()->ClosestPoint(world);
    m_destination.y += m_baseOffset;
    m_hasDestination = true;
    return true;
}

float NavAgent::RemainingDistance() const {
    if (!m_hasDestination) return 0;
    return Vec3::Distance(GetTransform().Position(), m_destination);
}

void NavAgent::Update() {
    m_velocity = {};
    if (!m_hasDestination || m_stopped || !Surface()) return;
    const float dt = GetEngine().GetTime().DeltaTime();
    Transform& t = GetTransform();
    Vec3 p = t.Position();
    Vec3 to = m_destination - p;
    float dist = to.Magnitude();
    if (dist <= 1e-5f) return;
    float step = std::min(m_speed * dt, dist); // never past the destination
    if (step <= 0) return;
    Vec3 dir = to / dist;
    t.SetPosition(step < dist ? p + dir * step : m_destination);
    m_velocity = dir * (dt > 0 ? step / dt : 0);
    // Walking straight on, already facing the way it goes: nothing to turn (the common case).
    if (Vec3::Dot(dir, m_facedDirection) >= 1 - 1e-6f && t.LocalRotation() == m_facedRotation) return;
    Turn(t, dir, dt);
}

// Out of line: the walk straight on above then keeps its few values in registers.
[[gnu::noinline]] void NavAgent::Turn(Transform& t, Vec3 dir, float dt) {
    // Turn towards the direction of travel, at most angular speed × dt.
    float want = std::atan2(dir.x, dir.z) * 180.0f / std::numbers::pi_v<float>;
    float have = t.Rotation().Yaw();
    float diff = std::remainder(want - have, 360.0f);
    float maxTurn = m_angularSpeed * dt;
    float turn = std::clamp(diff, -maxTurn, maxTurn);
    if (std::abs(dir.x) + std::abs(dir.z) > 1e-4f) t.SetRotation(Quaternion::AngleAxis(have + turn, {0, 1, 0}));
    if (turn == diff) { // facing it now: remember, to skip the turn while that holds
        m_facedDirection = dir;
        m_facedRotation = t.LocalRotation();
    } else {
        m_facedDirection = {};
    }
}

} // namespace engine
