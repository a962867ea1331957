// The game's version as the settings popup shows it.
#pragma once
// Private to game: only its own files include this header.

namespace game {

inline constexpr const char* kGameVersion = "1.0.0";

} // namespace game
