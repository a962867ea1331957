// Fits a UI panel to the screen's safe area (the part not covered by notches or
// rounded corners) by setting its anchors. Applied at creation and again whenever the
// safe area or the screen's size changes (a turned phone moves its notch).
#pragma once

#include "engine/math/Vector.h"
#include "engine/scene/CloneMap.h"
#include "engine/scene/Component.h"
#include "engine/ui/RectTransform.h"

namespace game {

class SetCanvasBounds : public engine::Behaviour<SetCanvasBounds> {
public:
    // The panel's own rectangle, taken at creation.
    engine::Ref<engine::RectTransform> panel;
    // The area last applied (pixels, origin bottom left).
    engine::Rect lastSafeArea{0, 0, 0, 0};
    // Use a test area 150 pixels in from the top and the bottom instead of the device's.
    bool Debug = false;

    // Spans the panel over the area (pixels, origin bottom left).
    void ApplySafeArea(engine::Rect area);

    void Remap(const engine::CloneMap& map) override { map(panel); }
    void Awake() override;
    void Update() override;

private:
    engine::Rect CurrentArea() const;
    int m_screenWidth = 0, m_screenHeight = 0;
};

} // namespace game
