// The pages behind the settings that look after the save: the backups to restore, the
// code that carries progress to another device, and the achievements grid on the
// statistics page. Built after the settings popup, whose pages they join.
#pragma once
// Private to game: only its own files include this header.

#include "engine/scene/Scene.h"
#include "game/scene/GameScene.h"

namespace game {

void BuildSavePages(engine::Scene& scene, engine::Transform& popups, GameSceneObjects& objects);

} // namespace game
