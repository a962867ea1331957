// Fits the main orthographic camera to the screen's width, so the same horizontal
// slice of the world is visible on every screen shape. Applied at creation and again
// whenever the screen's size changes (a resized window, a turned phone, a browser's
// address bar). On wide screens the camera also keeps a least half-height, so that a
// landscape screen shows the slice with room around it instead of a thin strip of it.
#pragma once

#include "engine/scene/Component.h"

namespace game {

class CameraScaller : public engine::Behaviour<CameraScaller> {
public:
    bool maintainWidth = true;
    // Half of the world width that must stay visible.
    float defaultWidth = 0;
    // The least orthographic size (half of the visible world height); 0 for none.
    float minimumHalfHeight = 0;

    void Fix();

    void Awake() override { Fix(); }
    void Update() override;

private:
    int m_fittedWidth = 0, m_fittedHeight = 0;
};

} // namespace game
