/*
 * Builds a floor's income from the bottom up: level, stage base and level bonus make one trip, the
 * number of chickens multiplies it, and a divisor that depends on speed turns it into a rate.
 * Callers pass that rate and the price per egg on to the level-up reward and the offline income.
 * Nothing here clamps stage or level, so callers must keep stages at 1 or more and floor levels
 * within kMaxFloorLevel.
 */
#include "game/core/Economy.h"

#include <algorithm>
#include <cmath>

namespace game {

// --- floors ---------------------------------------------------------------------

int32_t Economy::ChickensForLevel(int level) {
    // One more chicken at each multiple of ten: level 9 gives 1, level 10 gives 2, level 300 gives
    // 31.
    return static_cast<int32_t>(std::floor(static_cast<float>(level) / 10.0f)) + 1;
}

float Economy::ChickenSpeed(int level) {
    return 1.0f + 0.01f * static_cast<float>(level);
}

float Economy::FillSpeed(int level) {
    return ChickenSpeed(level) * 0.15f;
}

// Stage 1 stands outside the curve; from stage 2 on each stage is four times the last: 52, 208,
// 832.
double Economy::InitialProductivity(int stage) {
    if (stage == 1) return 1;
    return 13.0 * std::pow(4.0, stage - 1);
}

// The tests run from low to high, so the first match wins. The top bonus of stage 1 and of stages
// 4 and up is tied to level 300 exactly; a higher level would drop back to 450 or 32.
double Economy::ProductivityMultiplier(int stage, int level) {
    switch (stage) {
    case 1:
        if (level < 100) return 1;
        if (level < 150) return 3;
        if (level < 250) return 30;
        if (level == 300) return 11250;
        return 450;
    case 2:
    case 3:
        if (level < 50) return 1;
        if (level < 100) return 4;
        if (level < 150) return stage == 2 ? 20 : 32;
        if (level > 249) return stage == 2 ? 2400 : 2112;
        return stage == 2 ? 160 : 192;
    default:
        if (level < 50) return 1;
        if (level < 100) return 2;
        if (level < 150) return 4;
        if (level < 250) return 16;
        if (level == 300) return 96;
        return 32;
    }
}

// Crossing a bonus step makes a jump: on stage 2, level 49 gives 49 * 52 * 1 = 2548 and level 50
// gives 50 * 52 * 4 = 10400.
double Economy::EggsPerTrip(int stage, int level) {
    return static_cast<double>(level) * InitialProductivity(stage) * ProductivityMultiplier(stage, level);
}

double Economy::FloorPrice(int stage) {
    if (stage == 1) return 4;
    // Single precision, as the prices have always been computed.
    return static_cast<double>(5.0f * std::pow(12.0f, static_cast<float>(stage - 1)));
}

// Later stages start dearer but climb more slowly: about 14% a level on stage 2, 11% on stage 5.
float Economy::PriceRate(int stage) {
    if (stage == 1) return 1.07f;
    return static_cast<float>(stage - 1) * -0.01f + 1.15f;
}

// The power is taken in single precision and only then widened; a double power would change the
// prices. Stage 1 at level 1 costs about 4 * 1.07 = 4.28.
double Economy::FloorLevelPrice(int stage, int level) {
    const float rate = std::pow(PriceRate(stage), static_cast<float>(level));
    return FloorPrice(stage) * static_cast<double>(rate);
}

// Stage 1 at level 100: speed 2 gives a divisor of 14 + 0.3 = 14.3, and 300 eggs a trip times 11
// chickens gives 3300 / 14.3, about 231.
double Economy::FloorEggsPerSecond(int stage, int level) {
    const float speed = ChickenSpeed(level);
    const float divisor = 28.0f / speed + FillSpeed(level);
    const double eggs = EggsPerTrip(stage, level) * static_cast<double>(ChickensForLevel(level));
    return eggs / static_cast<double>(divisor);
}

// --- depot and trucks -----------------------------------------------------------

double Economy::DepotUpgradePrice(int level) {
    // The linear part rules early and the power later: level 1 costs 15 + 1.21 = 16.21, while at
    // level 100 the power adds about 15,159 to 1500.
    return static_cast<double>(15 * level) + std::pow(1.1, level + 1);
}

double Economy::TruckCapacity(int level) {
    const float capacity =
        static_cast<float>(100 + 30 * level) + std::pow(1.077f, static_cast<float>(level)) * 15.0f;
    return static_cast<double>(capacity);
}

float Economy::TruckSpawnsPerSecond(int level) {
    return static_cast<float>(level) * 0.0005f + 0.05f;
}

// The multiplier must be above zero, as it divides. Level 100 spawns 0.1 a second, so the delay is
// 10 seconds, or 5 with a multiplier of 2.
float Economy::TruckDelay(int level, float speedMultiplier) {
    return 1.0f / (speedMultiplier * TruckSpawnsPerSecond(level));
}

float Economy::TruckSpeed(int level, float speedMultiplier) {
    return speedMultiplier * (static_cast<float>(level) * 0.01f + 1.0f);
}

// --- prices and super eggs ------------------------------------------------------

double Economy::PricePerEgg(double superEggsOwned) {
    return superEggsOwned * 0.03 + 1;
}

double Economy::SaleIncome(double eggs, double pricePerEgg, bool doubled) {
    const double income = pricePerEgg * eggs;
    return doubled ? income + income : income;
}

// Grows with the square root, so four times the earnings give twice the eggs: 1e15 gives 150, 4e15
// gives 300. Negative earnings would give NaN.
double Economy::SuperEggsAvailable(double lifetimeEarnings) {
    return std::floor(150.0 * std::sqrt(lifetimeEarnings / 1e15));
}

// --- player level ---------------------------------------------------------------

double Economy::PlayerLevelThreshold(int level, double claimableSuperEggs) {
    // The first three levels are fixed and ignore super eggs. Level 4 begins at 9 * 1.6^4, about
    // 59, with none claimable, and at about 236 with 100.
    if (level == 1) return 0;
    if (level == 2) return 3;
    if (level == 3) return 10;
    // The factor is the single-precision 0.03, widened: the thresholds were tuned with it.
    return (static_cast<double>(level + 5) * std::pow(1.6, level)) *
           (claimableSuperEggs * static_cast<double>(0.03f) + 1);
}

// Worth currentLevel + 10 seconds of production; the final 10 keeps the reward above zero when
// nothing is produced yet.
double Economy::LevelUpReward(double eggsPerSecond, double pricePerEgg, int currentLevel) {
    return eggsPerSecond * pricePerEgg * static_cast<double>(currentLevel + 10) + 10;
}

// --- offline income -------------------------------------------------------------

double Economy::OfflineCountedSeconds(double elapsedSeconds) {
    // Only the upper end is capped. A negative absence passes through, so PaysOfflineIncome has to
    // be asked first.
    return std::min(elapsedSeconds, kOfflineMaxSeconds);
}

// Expects seconds that are already capped. An hour at 10 eggs a second and a price of 1 pays about
// 5400.
double Economy::OfflineIncome(double countedSeconds, double eggsPerSecond, double pricePerEgg) {
    // Left to right in double precision; the share is the single-precision 0.15 widened.
    return countedSeconds * eggsPerSecond * pricePerEgg * static_cast<double>(0.15f);
}

float Economy::OfflineCrateFill(double countedSeconds) {
    return static_cast<float>(countedSeconds / kOfflineMaxSeconds);
}

} // namespace game
