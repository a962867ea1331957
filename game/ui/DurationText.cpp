/*
 * Cuts the time to whole seconds and picks the format by size, padding the smaller unit to two
 * digits.
 */
#include "game/ui/DurationText.h"

#include <cmath>

namespace game {

std::string DurationText(double seconds) {
    const long long s = std::isfinite(seconds) && seconds > 0 ? static_cast<long long>(seconds) : 0;
    auto two = [](long long v) { return (v < 10 ? "0" : "") + std::to_string(v); };
    // 3900 s gives 3900 / 3600 = 1 and 3900 / 60 % 60 = 5: "1h 05m".
    if (s >= 3600) return std::to_string(s / 3600) + "h " + two(s / 60 % 60) + "m";
    if (s >= 60) return std::to_string(s / 60) + "m " + two(s % 60) + "s";
    return std::to_string(s) + "s";
}

} // namespace game
