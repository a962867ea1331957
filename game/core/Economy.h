// The economy's numbers as pure functions of stage, level, super eggs and time: what a
// floor produces and costs, what the depot carries and costs, what an egg sells for,
// the player level's thresholds and reward, super eggs and offline income. No scene,
// no singletons: the components, the popups and the autoplayer all read these.
// Each step keeps its precision (single where a value is a float, double elsewhere).
#pragma once

#include <cstdint>

namespace game {

class Economy {
public:
    Economy() = delete;

    // --- floors ------------------------------------------------------------------
    static constexpr int32_t kMaxFloorLevel = 300;

    static int32_t ChickensForLevel(int level);
    static float ChickenSpeed(int level);
    static float FillSpeed(int level);
    static double InitialProductivity(int stage);
    static double ProductivityMultiplier(int stage, int level);
    // Eggs one chicken brings back from one trip.
    static double EggsPerTrip(int stage, int level);
    // The price of a floor of this stage, and the base of its level prices.
    static double FloorPrice(int stage);
    static float PriceRate(int stage);
    // The money to go from level to level + 1 on a floor of this stage.
    static double FloorLevelPrice(int stage, int level);
    static double FloorEggsPerSecond(int stage, int level);
    // The next floor when floorCount floors stand: its price and the player level it needs.
    static double NextFloorPrice(int floorCount) { return FloorPrice(floorCount + 1); }
    static int32_t NextFloorMinimumLevel(int floorCount) { return 5 * floorCount; }

    // --- depot and trucks ----------------------------------------------------------
    static double DepotUpgradePrice(int level);
    static double TruckCapacity(int level);
    static float TruckSpawnsPerSecond(int level);
    static float TruckDelay(int level, float speedMultiplier);
    static float TruckSpeed(int level, float speedMultiplier);

    // --- prices and super eggs -----------------------------------------------------
    static double PricePerEgg(double superEggsOwned);
    // The money a sale of eggs brings, doubled while the double-income boost runs.
    static double SaleIncome(double eggs, double pricePerEgg, bool doubled);
    // The super eggs a prestige reset would grant after these lifetime earnings.
    static double SuperEggsAvailable(double lifetimeEarnings);

    // --- player level --------------------------------------------------------------
    // The eggs sold at which level begins.
    static double PlayerLevelThreshold(int level, double claimableSuperEggs);
    static double LevelUpReward(double eggsPerSecond, double pricePerEgg, int currentLevel);

    // --- offline income ------------------------------------------------------------
    // Absences up to this long pay nothing; beyond the cap nothing more counts.
    static constexpr double kOfflineMinSeconds = 120;
    static constexpr double kOfflineMaxSeconds = 86400;
    static bool PaysOfflineIncome(double elapsedSeconds) { return elapsedSeconds > kOfflineMinSeconds; }
    static double OfflineCountedSeconds(double elapsedSeconds);
    static double OfflineIncome(double countedSeconds, double eggsPerSecond, double pricePerEgg);
    // How full the offline crate shows: the counted share of a whole day.
    static float OfflineCrateFill(double countedSeconds);
};

} // namespace game
