// Fits the main orthographic camera to the screen's width, so the same horizontal
// slice of the world is visible on every screen shape. Applied once, at creation.
#pragma once

#include "engine/scene/Component.h"

namespace game {

class CameraScaller : public engine::Behaviour<CameraScaller> {
public:
    bool maintainWidth = true;
    // Half of the world width that must stay visible.
    float defaultWidth = 0;

    void Fix();

    void Awake() override { Fix(); }
};

} // namespace game
