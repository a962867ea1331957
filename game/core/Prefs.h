// The game's access to the preferences store of the running engine.
#pragma once

#include "engine/store/PreferencesStore.h"

namespace game {

// The running engine's store; a process-wide in-memory store when none is installed
// (one warning says so: nothing kept there survives the process).
engine::PreferencesStore& Prefs();

} // namespace game
