// Marks an object whose descendants draw within a known box of its local x/z plane
// (a floor of the tower with its chickens and labels): while the box is off screen the
// world pass skips every renderer below it with one test, instead of asking each for
// its bounds. Renderers that draw in world space away from their object (particles
// that fly off) are tested on their own as before.
#pragma once

#include "engine/math/Vector.h"
#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"

#include <cstdint>

namespace engine {

class DrawList;
class Scene;

class CullGroup : public Behaviour<CullGroup, Component> {
public:
    // The box in the object's local x/z plane (x, y = lower-left corner), generous
    // enough for everything below it that moves, rises or pops up.
    Rect LocalBounds() const { return m_bounds; }
    void SetLocalBounds(Rect r) { m_bounds = r; }

    void OnEnable() override { GetTransform().SetCullGroup(this); }
    void OnDisable() override {
        if (GetTransform().GetCullGroup() == this) GetTransform().SetCullGroup(nullptr);
    }

private:
    friend void DrawWorld(Scene& scene, DrawList& list, double time);
    Rect m_bounds;
    // Whether the box is on screen in the frame numbered m_checkedFrame (the world pass
    // works it out once per frame).
    mutable uint64_t m_checkedFrame = 0;
    mutable bool m_onScreen = true;
};

} // namespace engine
