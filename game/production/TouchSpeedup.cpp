/*
 * Turns a click on the floor collider into a point on the ground and boosts the chickens around
 * it. Awake finds the emitter and subscribes to the click; OnGroundClick casts a ray and moves
 * this object to the hit point, and SpeedupNearestChickens then reads the centre from that
 * position. The object must therefore be moved before the search.
 */
#include "game/production/TouchSpeedup.h"

#include "engine/input/PointerEvents.h"
#include "engine/log/Log.h"
#include "engine/loop/Engine.h"
#include "game/core/GameOptions.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "game/production/Chicken.h"
#include "game/ui/GlobalSoundManager.h"

namespace game {

void TouchSpeedup::Remap(const engine::CloneMap& map) {
    map(FloorCollider, m_ps);
}

namespace {
// The first emitter on the object or a shown descendant. While the object wakes, its
// children are not marked active in the hierarchy yet, so their own flags decide.
engine::ParticleEmitter* FindEmitter(engine::GameObject& go) {
    if (auto* ps = go.GetComponent<engine::ParticleEmitter>()) return ps;
    // Depth first: a hidden child is skipped together with everything below it.
    for (engine::Transform* child : go.GetTransform().Children())
        if (child->GetGameObject().ActiveSelf())
            if (auto* ps = FindEmitter(child->GetGameObject())) return ps;
    return nullptr;
}
} // namespace

void TouchSpeedup::Awake() {
    m_ps = FindEmitter(GetGameObject());
    if (!FloorCollider) {
        engine::Log::Warning("TouchSpeedup: no floor collider");
        return;
    }
    Subscriptions() +=
        engine::PointerEvents::On(FloorCollider->GetGameObject())
            .PointerClick.Subscribe([this](const engine::PointerEventData& e) { OnGroundClick(e); });
}

void TouchSpeedup::OnGroundClick(const engine::PointerEventData& e) {
    engine::Camera* camera = engine::Camera::Main();
    if (!camera) return;
    engine::RaycastHit hit;
    // A ray that hits nothing ends the tap here, with no particle, no boost and no Tapped event.
    if (!GetEngine().Physics().Raycast(camera->ScreenPointToRay(e.position), hit)) return;
    GetTransform().SetPosition({hit.point.x, 0, hit.point.z});
    if (m_ps && !GameOptions::MotionReduced()) m_ps->Emit(1);
    SpeedupNearestChickens();
    Tapped.Raise();
}

bool TouchSpeedup::IsNear(engine::Vec3 candidate, engine::Vec3 tap) {
    // The square of the squared distance against 64: a radius of 2√2.
    const float s = (candidate - tap).SqrMagnitude();
    // At distance 2.8 the squared distance is 7.84 and its square about 61.5, which is near; at
    // 2.9 the result is about 70.7, which is not. Height differences count too.
    return s * s < 64.0f;
}

void TouchSpeedup::SpeedupNearestChickens() {
    const engine::Vec3 p = GetTransform().Position();
    GetScene().FindGameObjectsWithTag("Chicken", m_candidates);
    bool any = false;
    for (engine::GameObject* go : m_candidates)
        if (IsNear(go->GetTransform().Position(), p)) {
            // One chicken in range is enough for the sound, so several still give a single one.
            any = true;
            break;
        }
    // Without sounds in the scene the tap stays silent.
    if (any && !ChickenSounds.empty()) {
        const int i = GetEngine().GetRandom().Range(0, static_cast<int>(ChickenSounds.size()));
        // A null entry in the list leaves the tap silent, but the boost below still happens.
        if (const engine::AudioClip* clip = ChickenSounds[static_cast<size_t>(i)])
            GlobalSoundManager::PlaySound(*clip, 0.01f, 1.0f);
    }
    for (engine::GameObject* go : m_candidates)
        if (IsNear(go->GetTransform().Position(), p))
            if (Chicken* chicken = go->GetComponent<Chicken>()) chicken->Speedup();
}

} // namespace game
