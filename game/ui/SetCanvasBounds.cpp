#include "game/ui/SetCanvasBounds.h"

#include "engine/loop/Engine.h"

namespace game {

namespace {
constexpr float kDebugInset = 150;
} // namespace

void SetCanvasBounds::Awake() {
    panel = GetComponent<engine::RectTransform>();
    const engine::AppInfo& app = GetEngine().App();
    engine::Rect area = app.safeArea;
    if (Debug)
        area = {0, kDebugInset, static_cast<float>(app.screenWidth),
                static_cast<float>(app.screenHeight) - 2 * kDebugInset};
    // Screen changes afterwards (rotation) are not followed.
    if (area != lastSafeArea) ApplySafeArea(area);
}

void SetCanvasBounds::ApplySafeArea(engine::Rect area) {
    const engine::AppInfo& app = GetEngine().App();
    const float sw = static_cast<float>(app.screenWidth);
    const float sh = static_cast<float>(app.screenHeight);
    if (engine::RectTransform* rect = panel.Get()) {
        rect->anchorMin = {area.x / sw, area.y / sh};
        rect->anchorMax = {(area.x + area.width) / sw, (area.y + area.height) / sh};
    }
    lastSafeArea = area;
}

} // namespace game
