// An interface element's rectangle, anchored in its parent's rectangle (canvas units,
// y up): anchors are fractions of the parent, the pivot a fraction of the element;
// the anchored position places the pivot relative to the anchor point, and the size
// delta is what the element adds to the anchors' span.
#pragma once

#include "engine/math/Vector.h"
#include "engine/scene/Component.h"

namespace engine {

class RectTransform final : public Behaviour<RectTransform> {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0, 0};
    Vec2 sizeDelta{100, 100};

    // Convenience set-ups.
    RectTransform& Stretch() {
        anchorMin = {0, 0};
        anchorMax = {1, 1};
        sizeDelta = {0, 0};
        anchoredPosition = {0, 0};
        return *this;
    }
    RectTransform& Place(Vec2 anchor, Vec2 position, Vec2 size) {
        anchorMin = anchorMax = anchor;
        anchoredPosition = position;
        sizeDelta = size;
        return *this;
    }

    // The element's rectangle in canvas units.
    Rect CanvasRect() const;
    // The parent's rectangle in canvas units (the canvas when the parent has none).
    Rect ParentRect() const;
    // The scale from canvas units to screen pixels of the canvas this element is under.
    float CanvasScale() const;
};

} // namespace engine
