// The achievements: milestones of the game's own progress, each with a name, a one-line
// description, a picture and the measure it counts. What counts across prestiges (eggs
// sold, money earned, prestiges, videos, taps, days) is kept in the store under "ach_stat_"
// keys; an earned achievement under "ach_" followed by its id. None of them is reset.
#pragma once

#include "engine/math/Vector.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace engine {
class DrawContext;
}

namespace game {

// What an achievement measures.
enum class Measure {
    FloorsOwned,  // floors in the tower now
    FloorLevel,   // the highest floor level now
    DepotLevel,   // the depot's level now
    PlayerLevel,  // the player's level now
    EggsSold,     // eggs sold, all runs together
    MoneyEarned,  // money earned, all runs together
    Prestiges,    // prestige resets done
    SuperEggs,    // super eggs owned now
    Videos,       // rewarded videos watched to the end
    Taps,         // taps on the tower
    DaysPlayed,   // days (UTC) on which the game ran
};
inline constexpr int kMeasureCount = 11;

using Picture = void (*)(engine::DrawContext&, engine::Color, float fill, engine::Vec2 size);

struct Achievement {
    std::string_view id; // lower-case, digits and '_'
    std::string_view name;
    std::string_view description;
    Measure measure;
    double target;
    Picture picture;
};

std::span<const Achievement> AllAchievements();

// The store keys: "ach_<id>" (bool, earned) and "ach_stat_<measure>" (double, a running total).
std::string EarnedKey(const Achievement& a);
std::string_view StatKey(Measure m);
// Whether the measure is a running total kept in the store (otherwise it is read from the game).
bool IsKeptTotal(Measure m);
// The analytics design event of an achievement: "Achievement:" followed by its id.
std::string AnalyticsId(const Achievement& a);

// The progress towards an achievement, 0 to 1.
float Progress(const Achievement& a, double value);

} // namespace game
