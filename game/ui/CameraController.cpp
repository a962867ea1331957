#include "game/ui/CameraController.h"

#include "engine/input/PointerEvents.h"
#include "engine/loop/Engine.h"
#include "game/core/GameOptions.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "game/production/FloorManager.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {
constexpr float kVelocityKeptPerSecond = 0.095f;
constexpr float kStopSpeed = 1.0f;
constexpr float kVelocityFollow = 10.0f;
constexpr float kTopBound = 4.0f;
} // namespace

void CameraController::Awake() {
    if (engine::Collider* surface = Collider.Get()) {
        engine::GameObject& target = surface->GetGameObject();
        // On the camera's own object the engine already delivers the drags to this component.
        if (&target != &GetGameObject()) {
            auto& events = engine::PointerEvents::On(target);
            Subscriptions() +=
                events.BeginDrag.Subscribe([this](const engine::PointerEventData& e) { OnBeginDrag(e); });
            Subscriptions() +=
                events.Drag.Subscribe([this](const engine::PointerEventData& e) { OnDrag(e); });
            Subscriptions() +=
                events.EndDrag.Subscribe([this](const engine::PointerEventData& e) { OnEndDrag(e); });
        }
    }
    m_prevPos = GetTransform().LocalPosition();
}

void CameraController::OnBeginDrag(const engine::PointerEventData&) {
    m_Dragging = true;
}

void CameraController::OnEndDrag(const engine::PointerEventData&) {
    m_Dragging = false;
}

void CameraController::OnDrag(const engine::PointerEventData& data) {
    engine::Camera* camera = engine::Camera::Main();
    const int screenHeight = GetEngine().App().screenHeight;
    if (!camera || screenHeight <= 0) return;
    // One pixel of pointer movement is the world height of one screen pixel; moving the
    // finger up moves the camera towards -z.
    const float size = camera->OrthographicSize();
    const float h = static_cast<float>(screenHeight);
    engine::Transform& t = GetTransform();
    engine::Vec3 p = t.LocalPosition();
    p.z = p.z - (2 * size / h) * data.delta.y;
    t.SetLocalPosition(p);
}

void CameraController::LateUpdate() {
    const float dt = GetEngine().GetTime().UnscaledDeltaTime();
    engine::Transform& t = GetTransform();
    // With less motion the camera stops where the finger lets go.
    if (!m_Dragging && GameOptions::MotionReduced()) {
        m_velocity = 0;
    } else if (!m_Dragging) {
        m_velocity =
            m_velocity * static_cast<float>(std::pow(static_cast<double>(kVelocityKeptPerSecond), dt));
        if (std::fabs(m_velocity) < kStopSpeed) m_velocity = 0;
        engine::Vec3 p = t.LocalPosition();
        p.z = p.z + dt * m_velocity;
        t.SetLocalPosition(p);
    } else if (dt > 0) {
        // Follows the drag speed with a short lag, ready for the fling at release.
        const float v = (t.Position().z - m_prevPos.z) / dt;
        const float k = std::clamp(dt * kVelocityFollow, 0.0f, 1.0f);
        m_velocity = m_velocity + (v - m_velocity) * k;
    }

    FloorManager* floors = FloorManager::Instance();
    engine::Camera* camera = engine::Camera::Main();
    if (floors && camera) {
        const float height = floors->Height();
        const float size = camera->OrthographicSize();
        engine::Vec3 w = t.Position();
        if (height <= size) {
            // The whole stack fits: stay put, and keep the previous position for the next measure.
            w.z = 0;
            t.SetPosition(w);
            return;
        }
        if (w.z < size - height - BottomMargin) {
            w.z = size - height - BottomMargin;
            t.SetPosition(w);
        } else if (w.z > kTopBound) {
            w.z = kTopBound;
            t.SetPosition(w);
        }
    }
    m_prevPos = t.LocalPosition();
}

} // namespace game
