// Scrolls the camera along the floor stack (world z) with the finger, keeps a fling
// velocity that dies away after release, and holds the camera within the floors.
// The camera's object is expected to be a root object, so local and world positions agree.
#pragma once

#include "engine/input/PointerEventData.h"
#include "engine/math/Vector.h"
#include "engine/physics/Collider.h"
#include "engine/scene/CloneMap.h"
#include "engine/scene/Component.h"

namespace game {

class CameraController : public engine::Behaviour<CameraController> {
public:
    // The surface that receives the drag gestures.
    engine::Ref<engine::Collider> Collider;
    // How far (world units) the stack's bottom may rise above the screen's bottom, so
    // that what lies there clears the buttons along the bottom of the screen.
    float BottomMargin = 0;

    void OnBeginDrag(const engine::PointerEventData& data) override;
    void OnDrag(const engine::PointerEventData& data) override;
    void OnEndDrag(const engine::PointerEventData& data) override;

    void Remap(const engine::CloneMap& map) override { map(Collider); }
    void Awake() override;
    void LateUpdate() override;

    bool Dragging() const { return m_Dragging; }
    float Velocity() const { return m_velocity; }

private:
    bool m_Dragging = false;
    float m_velocity = 0;   // world units per second along z
    engine::Vec3 m_prevPos; // local position at the end of the previous frame
};

} // namespace game
