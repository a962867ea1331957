#include "game/ui/CameraScaller.h"

#include "engine/render/Camera.h"

namespace game {

void CameraScaller::Fix() {
    if (!maintainWidth) return;
    if (engine::Camera* camera = engine::Camera::Main())
        camera->SetOrthographicSize(defaultWidth / camera->Aspect());
}

} // namespace game
