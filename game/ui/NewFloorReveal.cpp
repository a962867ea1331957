#include "game/ui/NewFloorReveal.h"

#include "game/core/GameOptions.h"

#include "engine/loop/Engine.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "game/production/Floor.h"
#include "game/production/FloorManager.h"

#include <algorithm>

namespace game {

namespace {
constexpr float kGap = 0.5f; // world units between the slot and the bottom row
}

float NewFloorReveal::BottomBarHeight() const {
    const engine::RectTransform* bar = BottomBar.Get();
    const engine::Camera* camera = engine::Camera::Main();
    const int screenHeight = GetEngine().App().screenHeight;
    if (!bar || !camera || screenHeight <= 0 || !bar->GetGameObject().ActiveInHierarchy()) return 0;
    // Canvas units count up from the screen's bottom, as the bar's rectangle does.
    const float pixels = bar->CanvasRect().YMax() * bar->CanvasScale();
    return pixels * 2 * camera->OrthographicSize() / static_cast<float>(screenHeight) + kGap;
}

void NewFloorReveal::LateUpdate() {
    CameraController* controller = Camera.Get();
    FloorManager* floors = FloorManager::Instance();
    const engine::Camera* camera = engine::Camera::Main();
    if (!controller || !floors || !camera || !floors->EmptyFloor) return;

    // The stack's bottom is the slot's when it shows, so half a floor below its middle.
    const float covered = BottomBarHeight();
    controller->BottomMargin = std::max(0.0f, covered - floors->FloorDepth() / 2);

    const engine::Transform& slot = *floors->EmptyFloor;
    const bool shown = slot.GetGameObject().ActiveInHierarchy();
    const float z = slot.Position().z;
    // Shown where it was not before: a slot moving down under a floor just bought lies
    // where the player's finger is, and the scroll would pull the new floor away from it.
    const bool appeared = m_seen && shown && !m_shown && z != m_slotZ;
    // A floor just bought is shown whole, above the bottom row, as the slot would be.
    const size_t count = floors->Floors.size();
    Floor* bought = m_seen && count == m_floors + 1 ? floors->Floors.back().Get() : nullptr;
    m_seen = true;
    m_shown = shown;
    m_floors = count;
    if (shown) m_slotZ = z;

    engine::Transform& t = controller->GetTransform();
    engine::Vec3 p = t.Position();
    if (appeared || bought) {
        const float z = appeared ? m_slotZ : bought->GetTransform().Position().z;
        // Scroll only as far as needed: the slot's bottom edge just above the bottom row.
        // Never past the camera's own bound at the stack's bottom, nor above its top.
        const float size = camera->OrthographicSize();
        const float floor = floors->Height() <= size ? 0 : size - floors->Height() - controller->BottomMargin;
        const float lowest = std::max(floor, z - floors->FloorDepth() / 2 + size - covered);
        if (p.z > lowest) {
            m_from = p.z;
            m_to = lowest;
            m_time = 0;
        }
    }
    if (m_time >= kSeconds) return;
    if (controller->Dragging()) {
        m_time = kSeconds; // the player's finger wins
        return;
    }
    // With less motion the camera is there at once instead of gliding.
    m_time = GameOptions::MotionReduced() ? kSeconds
                                          : std::min(kSeconds, m_time + GetEngine().GetTime().UnscaledDeltaTime());
    const float u = m_time / kSeconds;
    p.z = m_from + (m_to - m_from) * u * (2 - u);
    t.SetPosition(p);
}

} // namespace game
