/*
 * Keeps a panel's anchors in step with the usable screen area. Awake finds the panel, and Update
 * compares the area and screen size with those last applied, rewriting the anchors only on a
 * difference.
 */
#include "game/ui/SetCanvasBounds.h"

#include "engine/loop/Engine.h"

namespace game {

namespace {
constexpr float kDebugInset = 150;
} // namespace

void SetCanvasBounds::Awake() {
    panel = GetComponent<engine::RectTransform>();
    const engine::Rect area = CurrentArea();
    if (area != lastSafeArea) ApplySafeArea(area);
}

void SetCanvasBounds::Update() {
    const engine::AppInfo& app = GetEngine().App();
    const engine::Rect area = CurrentArea();
    // The size is tested separately because the same area on a resized screen gives different
    // anchor fractions.
    if (area != lastSafeArea || app.screenWidth != m_screenWidth || app.screenHeight != m_screenHeight)
        ApplySafeArea(area);
}

engine::Rect SetCanvasBounds::CurrentArea() const {
    const engine::AppInfo& app = GetEngine().App();
    if (Debug)
        return {0, kDebugInset, static_cast<float>(app.screenWidth),
                static_cast<float>(app.screenHeight) - 2 * kDebugInset};
    return app.safeArea;
}

void SetCanvasBounds::ApplySafeArea(engine::Rect area) {
    const engine::AppInfo& app = GetEngine().App();
    const float sw = static_cast<float>(app.screenWidth);
    const float sh = static_cast<float>(app.screenHeight);
    if (engine::RectTransform* rect = panel.Get()) {
        // Anchors are fractions of the screen: with the test area on a 2000-pixel-high screen, y
        // runs from 150 / 2000 = 0.075 to 1850 / 2000 = 0.925.
        rect->anchorMin = {area.x / sw, area.y / sh};
        rect->anchorMax = {(area.x + area.width) / sw, (area.y + area.height) / sh};
    }
    lastSafeArea = area;
    m_screenWidth = app.screenWidth;
    m_screenHeight = app.screenHeight;
}

} // namespace game
