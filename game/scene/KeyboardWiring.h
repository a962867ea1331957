// Wires the desktop's keys to the scene: each popup's main button, the settings popup and
// the ad overlay that silences the keys while it shows.
#pragma once
// Private to game: only its own files include this header.

#include "engine/scene/Scene.h"
#include "game/scene/GameScene.h"

namespace game {

void BuildKeyboardControls(engine::Scene& scene, GameSceneObjects& objects);

} // namespace game
