// The new-floor slot is scrolled into view once when it first appears in a place (a
// level reached unlocks it, or videos offer a floor), and a floor just bought is shown
// whole. Neither is left behind the buttons along the bottom of the screen: the camera
// may scroll the stack's bottom clear of them. A drag by the player ends the scroll.
#pragma once
// Private to game: only its own files include this header.

#include "engine/scene/Component.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/CameraController.h"

#include <cstddef>

namespace game {

class NewFloorReveal : public engine::Behaviour<NewFloorReveal> {
public:
    static constexpr float kSeconds = 0.6f;

    engine::Ref<CameraController> Camera;
    engine::Ref<engine::RectTransform> BottomBar; // a button of the bottom row

    void Remap(const engine::CloneMap& map) override { map(Camera, BottomBar); }
    void LateUpdate() override;

    bool Scrolling() const { return m_time < kSeconds; }

private:
    // World height of the screen's bottom that the bottom row covers.
    float BottomBarHeight() const;

    bool m_seen = false;
    size_t m_floors = 0;
    bool m_shown = false; // the slot, as last seen
    float m_slotZ = 1e9f; // where it last showed
    float m_from = 0;
    float m_to = 0;
    float m_time = kSeconds; // not scrolling
};

} // namespace game
