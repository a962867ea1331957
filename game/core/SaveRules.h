// Which values each key of the save may hold: what the game itself can reach. The store
// refuses anything else when it is written and treats a copy holding it as damaged, so an
// edited or corrupted save cannot bring a value that breaks the game's arithmetic.
#pragma once

#include "engine/store/PreferencesStore.h"

#include <string_view>

namespace game {

// Whether `value` is one the game can reach under `key`. Keys the game does not own
// (options, upgrade records) accept any value of any type; non-finite numbers are refused
// by the store itself.
bool IsReachableSaveValue(std::string_view key, const engine::PreferenceValue& value);

} // namespace game
