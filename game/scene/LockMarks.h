// Puts a padlock on every button of the interface, and on the world's new-floor button,
// shown while the button cannot be pressed. Runs after the rest of the scene is built,
// so buttons added by any part of it get one.
#pragma once

#include "engine/scene/Scene.h"
#include "game/scene/GameScene.h"

namespace game {

void BuildLockMarks(engine::Scene& scene, GameSceneObjects& objects);

} // namespace game
