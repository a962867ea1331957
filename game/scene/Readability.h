// What keeps the scene readable for everyone: a padlock on every button of the
// interface and on the world's new-floor button, shown while the button cannot be
// pressed (not the grey tint alone); world labels with room to grow with the text scale
// (a floor's name and income, the prices on the world's buttons). Runs after the rest of
// the scene is built, so buttons added by any part of it get a padlock.
#pragma once
// Private to game: only its own files include this header.

#include "engine/scene/Scene.h"
#include "game/scene/GameScene.h"

namespace game {

void BuildReadability(engine::Scene& scene, GameSceneObjects& objects);

} // namespace game
