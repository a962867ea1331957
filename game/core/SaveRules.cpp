/*
 * Picks a check by the exact key, then tests both the type and the range of the value. A number of
 * the wrong type is refused even when its amount would fit.
 */
#include "game/core/SaveRules.h"

#include "game/core/SaveKeys.h"
#include "game/production/Floor.h"
#include "game/production/FloorManager.h"
#include "game/selling/Depot.h"
#include "game/selling/PlayerLevel.h"

#include <charconv>
#include <cmath>

namespace game {

namespace {

bool IntIn(const engine::PreferenceValue& value, std::int32_t low, std::int32_t high) {
    const auto* i = std::get_if<std::int32_t>(&value);
    // Both bounds are included. A double 3.0 is refused, since get_if gives null for another type.
    return i && *i >= low && *i <= high;
}

// Money, eggs and times never go below zero.
bool NonNegativeDouble(const engine::PreferenceValue& value) {
    const auto* d = std::get_if<double>(&value);
    // isfinite turns away NaN and both infinities.
    return d && std::isfinite(*d) && *d >= 0;
}

// "floor_" followed by a stage in plain decimal digits.
bool IsFloorKey(std::string_view key) {
    constexpr std::string_view prefix = "floor_";
    // At least one character must follow the prefix, because front() is called on the rest below.
    if (!key.starts_with(prefix) || key.size() == prefix.size()) return false;
    const std::string_view digits = key.substr(prefix.size());
    int stage = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), stage);
    // Only the spelling that keys::Floor writes passes: "floor_12" does, while "floor_12x" stops
    // early, "floor_07" has a leading zero, "floor_-3" is negative and an overflowing number sets
    // ec.
    return ec == std::errc() && end == digits.data() + digits.size() && digits.front() != '0' && stage > 0;
}

} // namespace

bool IsReachableSaveValue(std::string_view key, const engine::PreferenceValue& value) {
    if (key == keys::Money || key == keys::LifetimeMoney || key == keys::SuperEggs || key == keys::Timestamp ||
        key == keys::DepotAmount || key == keys::PlayerTotalSold)
        return NonNegativeDouble(value);
    if (key == keys::DepotLevel) return IntIn(value, 0, Depot::kMaxLevel);
    if (key == keys::FloorsAmount) return IntIn(value, 1, FloorManager::kMaxFloors);
    if (key == keys::PlayerLevel) return IntIn(value, 1, PlayerLevel::kMaxLevel);
    if (key == keys::AllowAd) return std::holds_alternative<bool>(value);
    if (IsFloorKey(key)) return IntIn(value, 1, Floor::kMaxLevel);
    return true;
}

} // namespace game
