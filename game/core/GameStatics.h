// Resets the game's process-wide state (cached singletons, static observables and
// lists) so that a new game session in the same process starts as a fresh app does.
#pragma once

namespace game {

void ResetGameStatics();

} // namespace game
