// The parts of the scene that make the game pleasant to play, built after the rest:
// the player's options and statistics, the settings popup behind a gear, feedback
// sounds and music, closing popups with Escape/back and a tap beside them, the level
// bar's numbers, the boost's explanation and badge, the small income of slow floors, and
// purchases answered by the thing bought (pulses, confetti, the balance counting up).
#pragma once
// Private to game: only its own files include this header.

#include "engine/scene/Scene.h"
#include "game/scene/GameScene.h"

namespace game {

void BuildComforts(engine::Scene& scene, GameSceneObjects& objects);

} // namespace game
