/*
 * Creates the one Settings object on the first call and returns the same one afterwards.
 */
#include "game/core/Settings.h"

namespace game {

Settings& Settings::Get() {
    static Settings settings;
    return settings;
}

} // namespace game
