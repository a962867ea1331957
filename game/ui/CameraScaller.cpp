/*
 * Remembers the screen size last fitted and refits the main camera when either dimension differs.
 */
#include "game/ui/CameraScaller.h"

#include "engine/loop/Engine.h"
#include "engine/render/Camera.h"

#include <algorithm>

namespace game {

void CameraScaller::Fix() {
    const engine::AppInfo& app = GetEngine().App();
    m_fittedWidth = app.screenWidth;
    m_fittedHeight = app.screenHeight;
    if (!maintainWidth) return;
    // A half-width of 5 at aspect 0.5 gives size 10; at aspect 2 it gives 2.5, unless
    // minimumHalfHeight is larger.
    if (engine::Camera* camera = engine::Camera::Main())
        camera->SetOrthographicSize(std::max(defaultWidth / camera->Aspect(), minimumHalfHeight));
}

void CameraScaller::Update() {
    const engine::AppInfo& app = GetEngine().App();
    if (app.screenWidth != m_fittedWidth || app.screenHeight != m_fittedHeight) Fix();
}

} // namespace game
