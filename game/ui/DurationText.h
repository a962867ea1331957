// A length of time as the player reads it: "12s", "3m 20s", "1h 05m" (whole seconds,
// cut, never rounded up; negative and non-finite times read "0s").
#pragma once

#include <string>

namespace game {

std::string DurationText(double seconds);

} // namespace game
