// The keys of the preferences store. Their spelling is part of the save format.
#pragma once

#include <string>
#include <string_view>

namespace game::keys {

inline constexpr std::string_view Money = "money";
inline constexpr std::string_view LifetimeMoney = "lt_money";
inline constexpr std::string_view SuperEggs = "supereggs";
inline constexpr std::string_view Timestamp = "gc_ts";
inline constexpr std::string_view DepotAmount = "HoneyInPipe";
inline constexpr std::string_view DepotLevel = "PipeLevel";
inline constexpr std::string_view FloorsAmount = "floors_amount";
inline constexpr std::string_view PlayerLevel = "PLayerLevel"; // capital L in second place, as stored
inline constexpr std::string_view PlayerTotalSold = "PlayerTotalSold";
inline constexpr std::string_view AllowAd = "AD";
// The player's options.
inline constexpr std::string_view BatterySaver = "opt_battery_saver"; // bool, default true
// "floor_" followed by the stage in plain decimal digits.
inline std::string Floor(int stage) { return "floor_" + std::to_string(stage); }

} // namespace game::keys
