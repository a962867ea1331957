// The root of an interface: its elements are laid out in canvas units, scaled to the
// screen so that the reference resolution (1080 × 1920, portrait) always fits
// entirely (the extra space of other screen shapes goes to one axis). Canvases with
// higher sort orders draw above, and take pointer input first.
#pragma once

#include "engine/math/Vector.h"
#include "engine/scene/Component.h"

#include <vector>

namespace engine {

class Canvas final : public Behaviour<Canvas> {
public:
    Vec2 referenceResolution{1080, 1920};
    int sortOrder = 0;

    // Screen pixels per canvas unit.
    float ScaleFactor() const;
    // The canvas's own rectangle in canvas units.
    Rect CanvasRect() const;

    // The scene's running canvases, kept as they start and stop running, so that drawing
    // and picking need not look through every object of the world to find them.
    struct Running {
        std::vector<Canvas*> canvases;
    };

protected:
    void OnEnable() override;
    void OnDisable() override;
};

} // namespace engine
