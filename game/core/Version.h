// The game's version as the settings popup shows it.
#pragma once

namespace game {

inline constexpr const char* kGameVersion = "1.0.0";

} // namespace game
