/*
 * Holds the fixed table of achievements and the small functions that derive a store key, an
 * analytics id or a progress fraction from an entry or a measure. Nothing here reads the store or
 * changes any state. A caller walks the table, asks whether an entry's measure is a kept total,
 * takes the value from the store or from the running game accordingly, and passes it to the
 * progress function together with the entry.
 */
#include "game/core/Achievements.h"

#include "game/art/Sprites.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {

using M = Measure;

// The array size must match the number of entries: one too many does not compile, while one too
// few leaves a last entry with an empty id, a zero target and a null picture. The ids become part
// of store keys, so changing one detaches it from what players have already earned. The tower's
// full height is a literal 36 here and does not follow a change elsewhere.
constexpr std::array<Achievement, 34> kAll = {{
    {"floor_2", "Second Storey", "Own 2 floors.", M::FloorsOwned, 2, art::FloorPicture},
    {"floor_5", "Five Up", "Own 5 floors.", M::FloorsOwned, 5, art::FloorPicture},
    {"floor_10", "Tower Block", "Own 10 floors.", M::FloorsOwned, 10, art::FloorPicture},
    {"floor_20", "Skyscraper", "Own 20 floors.", M::FloorsOwned, 20, art::FloorPicture},
    {"floor_36", "Top of the Tower", "Own every floor there is.", M::FloorsOwned, 36, art::FloorPicture},
    {"floor_level_10", "Busy Coop", "Raise a floor to level 10.", M::FloorLevel, 10, art::ChickenPicture},
    {"floor_level_50", "Crowded Coop", "Raise a floor to level 50.", M::FloorLevel, 50, art::ChickenPicture},
    {"floor_level_100", "Hen Palace", "Raise a floor to level 100.", M::FloorLevel, 100, art::HatcheryPicture},
    {"floor_level_250", "Hen Metropolis", "Raise a floor to level 250.", M::FloorLevel, 250, art::HatcheryPicture},
    {"depot_5", "Bigger Trucks", "Raise the depot to level 5.", M::DepotLevel, 5, art::TruckPicture},
    {"depot_20", "Fleet Owner", "Raise the depot to level 20.", M::DepotLevel, 20, art::TruckPicture},
    {"depot_50", "Logistics King", "Raise the depot to level 50.", M::DepotLevel, 50, art::TruckPicture},
    {"level_5", "Getting Started", "Reach player level 5.", M::PlayerLevel, 5, art::StarPicture},
    {"level_10", "Farmer", "Reach player level 10.", M::PlayerLevel, 10, art::StarPicture},
    {"level_25", "Seasoned Farmer", "Reach player level 25.", M::PlayerLevel, 25, art::StarPicture},
    {"level_50", "Egg Baron", "Reach player level 50.", M::PlayerLevel, 50, art::StarPicture},
    {"eggs_1k", "First Crate", "Sell 1,000 eggs.", M::EggsSold, 1e3, art::EggPicture},
    {"eggs_1m", "Egg Mountain", "Sell a million eggs.", M::EggsSold, 1e6, art::EggPicture},
    {"eggs_1b", "Egg Planet", "Sell a billion eggs.", M::EggsSold, 1e9, art::EggPicture},
    {"earned_1m", "Millionaire", "Earn $1M in all.", M::MoneyEarned, 1e6, art::CoinPicture},
    {"earned_1b", "Billionaire", "Earn $1B in all.", M::MoneyEarned, 1e9, art::CoinPicture},
    {"earned_1t", "Trillionaire", "Earn $1T in all.", M::MoneyEarned, 1e12, art::CoinPicture},
    {"earned_1q", "Beyond Counting", "Earn a quadrillion dollars in all.", M::MoneyEarned, 1e15, art::CoinPicture},
    {"prestige_1", "Fresh Start", "Restart the tower for super eggs.", M::Prestiges, 1, art::SuperEggPicture},
    {"prestige_5", "Born Again", "Restart the tower 5 times.", M::Prestiges, 5, art::SuperEggPicture},
    {"super_10", "Golden Touch", "Own 10 super eggs.", M::SuperEggs, 10, art::SuperEggPicture},
    {"super_1000", "Golden Hoard", "Own 1,000 super eggs.", M::SuperEggs, 1000, art::SuperEggPicture},
    {"video_1", "Sponsored", "Watch a video to the end.", M::Videos, 1, art::VideoPicture},
    {"video_10", "Regular Viewer", "Watch 10 videos to the end.", M::Videos, 10, art::VideoPicture},
    {"video_50", "Couch Farmer", "Watch 50 videos to the end.", M::Videos, 50, art::VideoPicture},
    {"tap_100", "Encourager", "Tap the tower 100 times.", M::Taps, 100, art::TapPicture},
    {"tap_1000", "Drill Sergeant", "Tap the tower 1,000 times.", M::Taps, 1000, art::TapPicture},
    {"days_3", "Coming Back", "Play on 3 different days.", M::DaysPlayed, 3, art::CalendarPicture},
    {"days_7", "A Week of Eggs", "Play on 7 different days.", M::DaysPlayed, 7, art::CalendarPicture},
}};

// Indexed by the numeric value of Measure, so the order must follow the enum. Measures that are
// not kept totals have a key too, which keeps the later ones aligned.
constexpr std::array<std::string_view, kMeasureCount> kStatKeys = {
    "ach_stat_floors", "ach_stat_floor_level", "ach_stat_depot",  "ach_stat_level",
    "ach_stat_eggs",   "ach_stat_earned",      "ach_stat_prestiges", "ach_stat_super",
    "ach_stat_videos", "ach_stat_taps",        "ach_stat_days",
};

} // namespace

std::span<const Achievement> AllAchievements() { return kAll; }

// The id "floor_2" gives "ach_floor_2". An id must not begin with "stat_", or its key could
// coincide with that of a running total.
std::string EarnedKey(const Achievement& a) { return "ach_" + std::string(a.id); }

// There is no range check, so m must be a declared enumerator. The view points at a string literal
// and stays valid.
std::string_view StatKey(Measure m) { return kStatKeys[static_cast<std::size_t>(m)]; }

bool IsKeptTotal(Measure m) {
    // A new measure counts as read from the game until it is added to this list.
    return m == M::EggsSold || m == M::MoneyEarned || m == M::Prestiges || m == M::Videos || m == M::Taps ||
           m == M::DaysPlayed;
}

std::string AnalyticsId(const Achievement& a) { return "Achievement:" + std::string(a.id); }

float Progress(const Achievement& a, double value) {
    // Written as a negation so that NaN, which fails every comparison, gives 0 like zero and
    // negative values do.
    if (!(value > 0)) return 0;
    // Owning 5 floors of 20 gives 0.25, and 30 of 20 is held at 1. The target must be above zero.
    return static_cast<float>(std::clamp(value / a.target, 0.0, 1.0));
}

} // namespace game
