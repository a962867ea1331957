// Resets the current session's shared game state (cached singletons, static
// observables and lists, the clock). A new session starts with its own state, so
// this is needed only to start over within one session.
#pragma once

namespace game {

void ResetGameStatics();

} // namespace game
