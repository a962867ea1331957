// The store keys of the player's options and play statistics (beside the save format's).
#pragma once

#include <string_view>

namespace game::keys {

inline constexpr std::string_view OptSound = "opt_sound";                 // bool, default true
inline constexpr std::string_view OptMusic = "opt_music";                 // bool, default true
inline constexpr std::string_view OptBatterySaver = "opt_battery_saver"; // bool, default true
inline constexpr std::string_view OptNotation = "opt_notation";           // int: 0 suffixes, 1 scientific
inline constexpr std::string_view OptTextScale = "opt_text_scale";       // int: percent, 100 to 200
inline constexpr std::string_view OptReduceMotion = "opt_reduce_motion"; // bool, unset: the system's wish
inline constexpr std::string_view HintDone = "hint_done";                 // bool: the first-time hint is over

inline constexpr std::string_view StatPlayTime = "stat_play_time";       // double, seconds
inline constexpr std::string_view StatEggsProduced = "stat_eggs_made";   // double
inline constexpr std::string_view StatEggsSold = "stat_eggs_sold";       // double
inline constexpr std::string_view StatEarnings = "stat_earnings";        // double, money ever earned
inline constexpr std::string_view StatPrestiges = "stat_prestiges";      // int
inline constexpr std::string_view StatBestIncome = "stat_best_income";   // double, money per second

} // namespace game::keys
