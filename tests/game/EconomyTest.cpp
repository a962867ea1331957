// The economy's numbers, as tables of worked examples, to the bit where the precision
// of a step decides the result: floors (chickens, speeds, eggs per trip, prices,
// income), the depot (capacity, upgrade price, truck rate and speed), the price of an
// egg, super eggs, the player level and offline income. The components' methods are
// checked once against the same functions, through a small scene where they read it.
#include "ProductionWorld.h"

#include "game/core/Economy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace {

using game::Economy;

// A value computed in single precision and widened survives a round trip through float.
bool IsSinglePrecision(double v) {
    // The comparison is made in double, so a single lost bit is enough to return false.
    return static_cast<double>(static_cast<float>(v)) == v;
}

TEST(FloorEconomy, ChickensPerLevel) {
    const struct {
        int level, chickens;
    } cases[] = {{1, 1},   {9, 1},    {10, 2},   {19, 2},   {25, 3},
                 {99, 10}, {100, 11}, {290, 30}, {299, 30}, {300, 31}};
    for (const auto& c : cases) EXPECT_EQ(Economy::ChickensForLevel(c.level), c.chickens) << "level " << c.level;
}

TEST(FloorEconomy, ChickenAndFillSpeedsAreSinglePrecision) {
    // The speeds fit 1 + level × 0.01, so level 300 gives 4, and filling runs at 0.15 of the
    // chicken's speed, which gives 0.6.
    const struct {
        int level;
        float speed, fill;
    } cases[] = {{1, 1.01f, 1.01f * 0.15f}, {100, 2.0f, 0.3f}, {300, 4.0f, 0.6f}};
    for (const auto& c : cases) {
        EXPECT_EQ(Economy::ChickenSpeed(c.level), c.speed) << "level " << c.level;
        EXPECT_FLOAT_EQ(Economy::FillSpeed(c.level), c.fill) << "level " << c.level;
        EXPECT_EQ(Economy::FillSpeed(c.level), Economy::ChickenSpeed(c.level) * 0.15f) << "level " << c.level;
    }
}

// Eggs per trip = L × P0(S) × M(S, L): the table's borders for every kind of stage.
TEST(FloorEconomy, EggsPerTripFollowTheMultiplierTable) {
    const struct {
        int stage, level;
        double p0, multiplier;
    } cases[] = {
        // stage 1: 1 → 3 at 100 → 30 at 150 → 450 at 250 → 11250 at 300
        {1, 1, 1, 1},
        {1, 99, 1, 1},
        {1, 100, 1, 3},
        {1, 149, 1, 3},
        {1, 150, 1, 30},
        {1, 249, 1, 30},
        {1, 250, 1, 450},
        {1, 299, 1, 450},
        {1, 300, 1, 11250},
        // stage 2: 1, 4 at 50, 20 at 100, 160 at 150, 2400 from 250 to 300
        {2, 1, 52, 1},
        {2, 49, 52, 1},
        {2, 50, 52, 4},
        {2, 99, 52, 4},
        {2, 100, 52, 20},
        {2, 150, 52, 160},
        {2, 249, 52, 160},
        {2, 250, 52, 2400},
        {2, 300, 52, 2400},
        // stage 3: 1, 4, 32, 192, 2112
        {3, 1, 208, 1},
        {3, 50, 208, 4},
        {3, 100, 208, 32},
        {3, 150, 208, 192},
        {3, 250, 208, 2112},
        {3, 300, 208, 2112},
        // any other stage: 1, 2, 4, 16, 32, 96 at 300
        {4, 1, 832, 1},
        {4, 50, 832, 2},
        {4, 100, 832, 4},
        {4, 150, 832, 16},
        {4, 249, 832, 16},
        {4, 250, 832, 32},
        {4, 299, 832, 32},
        {4, 300, 832, 96},
        {5, 300, 3328, 96},
    };
    for (const auto& c : cases) {
        // The two factors are checked on their own before the product, so a failure tells a wrong
        // stage value from a wrong multiplier. For stage 2 at level 100 the product is 100 × 52 ×
        // 20 = 104000.
        EXPECT_EQ(Economy::InitialProductivity(c.stage), c.p0) << "stage " << c.stage;
        EXPECT_EQ(Economy::ProductivityMultiplier(c.stage, c.level), c.multiplier)
            << "stage " << c.stage << " level " << c.level;
        EXPECT_EQ(Economy::EggsPerTrip(c.stage, c.level), static_cast<double>(c.level) * c.p0 * c.multiplier)
            << "stage " << c.stage << " level " << c.level;
    }
}

TEST(FloorEconomy, FloorPricesAreSinglePrecisionPowersOfTwelve) {
    // Stage 1 has a price of its own, 4; the other rows are 5 × 12^(S − 1), so stage 3 costs 5 ×
    // 144 = 720. If that pattern goes on, the round trip below begins to tell float from double at
    // stage 15, where the odd part 5 × 3^14 = 23914845 no longer fits in 24 bits.
    const struct {
        int stage;
        double price;
    } cases[] = {{1, 4}, {2, 60}, {3, 720}, {4, 8640}, {5, 103680}};
    for (const auto& c : cases) EXPECT_EQ(Economy::FloorPrice(c.stage), c.price) << "stage " << c.stage;
    // Deeper stages keep the single-precision power and product.
    for (int stage = 6; stage <= 20; ++stage) EXPECT_TRUE(IsSinglePrecision(Economy::FloorPrice(stage))) << stage;
}

// The level price is FloorPrice(S) × R^level with R and the power in single precision.
TEST(FloorEconomy, LevelUpgradePriceUsesTheStagesSinglePrecisionRate) {
    // From stage 2 on the listed rates fit 1.16 − 0.01 × S. The last two rows cover the turn: at
    // stage 16 the rate is 1 and the price stays the same at every level, and at stage 17 it falls
    // as the level rises.
    const struct {
        int stage;
        float rate;
    } cases[] = {{1, 1.07f}, {2, 1.14f}, {3, 1.13f}, {16, 1.0f}, {17, 0.99f}};
    for (const auto& c : cases) {
        EXPECT_EQ(Economy::PriceRate(c.stage), c.rate) << "stage " << c.stage;
        for (int level : {1, 2, 10, 57, 299}) {
            // The level is cast to float so that the whole power stays in single precision; the
            // floor price is then multiplied in double precision.
            const double expected =
                Economy::FloorPrice(c.stage) * static_cast<double>(std::pow(c.rate, static_cast<float>(level)));
            EXPECT_EQ(Economy::FloorLevelPrice(c.stage, level), expected) << "stage " << c.stage << " level " << level;
        }
    }
    // Exactly 4 × the single-precision 1.07, not 4.28.
    EXPECT_EQ(Economy::FloorLevelPrice(1, 1), 4.0 * static_cast<double>(1.07f));
    // Widened, 1.07f is about 1.07000005, so the price is about 4.2800002.
    EXPECT_NE(Economy::FloorLevelPrice(1, 1), 4.28);
    // A float near 1.14 is off by at most about 6e-8; times the floor price of 60 that is under
    // 4e-6, inside the tolerance.
    EXPECT_NEAR(Economy::FloorLevelPrice(2, 1), 68.4, 1e-5);
}

TEST(FloorEconomy, IncomePerSecondHasASinglePrecisionDivisor) {
    const float speed = 1.01f;
    EXPECT_EQ(Economy::FloorEggsPerSecond(1, 1), 1.0 / static_cast<double>(28.0f / speed + 0.15f * speed));
    // The two terms of the divisor at level 1, rounded to four places: 28 / 1.01 and 0.15 × 1.01.
    EXPECT_NEAR(Economy::FloorEggsPerSecond(1, 1), 1.0 / (27.7228 + 0.1515), 5e-6);
    EXPECT_NEAR(Economy::FloorEggsPerSecond(1, 1), 0.0359, 5e-5);
    // The numerator is ((L × P0) × M) × N in double precision: stage 2 at level 150.
    const float s2 = 2.5f;
    // Level 150 gives speed 2.5 and 150 / 10 + 1 = 16 chickens. The numerator is 19968000 and the
    // divisor 11.2 + 0.375 = 11.575, about 1725097 eggs a second.
    EXPECT_EQ(Economy::FloorEggsPerSecond(2, 150), (150.0 * 52 * 160 * 16) / static_cast<double>(28.0f / s2 + 0.15f * s2));
}

TEST(FloorEconomy, NextFloorPriceAndLevelFollowTheCount) {
    // The argument is the number of floors already built, so the price is that of stage floors +
    // 1: three floors ask for the stage 4 price, 8640. The minimum level is five for each floor
    // built, 3 × 5 = 15.
    const struct {
        int floors;
        double price;
        int32_t minimumLevel;
    } cases[] = {{0, 4, 0}, {1, 60, 5}, {2, 720, 10}, {3, 8640, 15}};
    for (const auto& c : cases) {
        EXPECT_EQ(Economy::NextFloorPrice(c.floors), c.price) << c.floors << " floors";
        EXPECT_EQ(Economy::NextFloorMinimumLevel(c.floors), c.minimumLevel) << c.floors << " floors";
    }
}

TEST(DepotEconomy, CapacityIsSinglePrecision) {
    const struct {
        int level;
        double capacity, tolerance;
    } cases[] = {{0, 115, 0}, {1, 146.155, 1e-5}, {10, 431.50, 0.005}, {50, 2212.18, 0.005}};
    // The round trip adds nothing for level 0, since 115 fits a float anyway; the fractional
    // capacities carry the check. Floats near 146 are about 1.5e-5 apart, so rounding 146.155
    // moves it by less than the 1e-5 allowed.
    for (const auto& c : cases) {
        const double v = Economy::TruckCapacity(c.level);
        EXPECT_NEAR(v, c.capacity, c.tolerance) << "level " << c.level;
        EXPECT_TRUE(IsSinglePrecision(v)) << "level " << c.level;
    }
    EXPECT_EQ(Economy::TruckCapacity(1), static_cast<double>(146.155f));
}

TEST(DepotEconomy, UpgradePriceIsDoublePrecision) {
    // The prices fit 15 × L + 1.1^(L + 1): level 0 gives 1.1, level 2 gives 30 + 1.331, and at
    // level 100 the power, about 15158.67, outweighs the linear 1500.
    const struct {
        int level;
        double price, tolerance;
    } cases[] = {{0, 1.1, 0}, {1, 16.21, 1e-12}, {2, 31.331, 1e-12}, {10, 152.853, 5e-4}, {100, 16658.67, 5e-3}};
    for (const auto& c : cases)
        EXPECT_NEAR(Economy::DepotUpgradePrice(c.level), c.price, c.tolerance) << "level " << c.level;
    EXPECT_EQ(Economy::DepotUpgradePrice(0), 1.1);
    EXPECT_FALSE(IsSinglePrecision(Economy::DepotUpgradePrice(1)));
}

TEST(DepotEconomy, TruckRateAndSpeedFollowLevelAndFactor) {
    // The delay is one over spawns per second times the factor: 1 / 0.05 = 20 s, 1 / (0.05 × 4) =
    // 5 s, and at level 100 1 / 0.1 = 10 s. The speed is (1 + level × 0.01) × factor.
    const struct {
        int level;
        float factor, delay, speed;
    } cases[] = {{0, 1, 20, 1}, {0, 4, 5, 4}, {100, 1, 10, 2}};
    for (const auto& c : cases) {
        EXPECT_EQ(Economy::TruckDelay(c.level, c.factor), c.delay) << "level " << c.level << " factor " << c.factor;
        EXPECT_EQ(Economy::TruckSpeed(c.level, c.factor), c.speed) << "level " << c.level << " factor " << c.factor;
        // The spawn rate takes no factor; a speedup enters through the delay and the speed.
        EXPECT_EQ(Economy::TruckSpawnsPerSecond(c.level), static_cast<float>(c.level) * 0.0005f + 0.05f);
    }
}

TEST(PriceEconomy, EggPriceAndSalesFollowSuperEggsOwned) {
    EXPECT_EQ(Economy::PricePerEgg(0), 1.0);
    // The 0.03 here is a double, unlike the widened single-precision 0.03 in the player level
    // thresholds, so the two results for 100 super eggs differ in the low digits.
    EXPECT_EQ(Economy::PricePerEgg(100), 100 * 0.03 + 1);
    EXPECT_EQ(Economy::PricePerEgg(50), 2.5);
    // Income is eggs × price, doubled on request: 10 × 1.5 × 2 = 30. Selling no eggs earns nothing
    // even when doubled.
    const struct {
        double eggs, price;
        bool doubled;
        double income;
    } sales[] = {{10, 1.5, true, 30}, {10, 1.5, false, 15}, {0, 4, true, 0}};
    for (const auto& s : sales)
        EXPECT_EQ(Economy::SaleIncome(s.eggs, s.price, s.doubled), s.income) << s.eggs << " at " << s.price;
}

TEST(PriceEconomy, SuperEggsGrowWithTheRootOfLifetimeEarnings) {
    // The counts fit 150 × sqrt(lifetime / 1e15) rounded down. 4.44e10 gives about 0.9995 and so
    // 0, while 4.45e10 gives about 1.0006 and so 1. At 1e13 the result is a whole 15, so a root
    // that came out slightly low would drop to 14.
    const struct {
        double lifetime, superEggs;
    } cases[] = {{0, 0}, {1e13, 15}, {4.44e10, 0}, {4.45e10, 1}, {1e15, 150}, {4e15, 300}, {4.45e14, 100}};
    for (const auto& c : cases) EXPECT_EQ(Economy::SuperEggsAvailable(c.lifetime), c.superEggs) << c.lifetime;
}

TEST(PlayerLevelEconomy, ThresholdsWithoutClaimableSuperEggs) {
    // Levels 1 to 3 have fixed thresholds. From level 4 the amounts fit (L + 5) × 1.6^L: level 5
    // gives 10 × 10.48576 = 104.8576.
    const struct {
        int level;
        double amount, tolerance;
    } cases[] = {{1, 0, 0},           {2, 3, 0},           {3, 10, 0},           {4, 58.9824, 1e-11},
                 {5, 104.8576, 1e-11}, {10, 1649.2674, 5e-5}, {20, 302231.45, 5e-3}};
    for (const auto& c : cases) EXPECT_NEAR(Economy::PlayerLevelThreshold(c.level, 0), c.amount, c.tolerance) << c.level;
    EXPECT_EQ(Economy::PlayerLevelThreshold(4, 0), 9 * std::pow(1.6, 4));
}

TEST(PlayerLevelEconomy, ClaimableSuperEggsRaiseThresholdsFromLevelFour) {
    // The fixed thresholds of the first three levels must ignore the claimable count.
    for (int level = 1; level <= 3; ++level)
        EXPECT_EQ(Economy::PlayerLevelThreshold(level, 100), Economy::PlayerLevelThreshold(level, 0)) << level;
    // The factor uses the single-precision 0.03 widened: 100 × 0.029999999329447746 + 1.
    for (int level = 4; level <= 20; ++level)
        EXPECT_EQ(Economy::PlayerLevelThreshold(level, 100), Economy::PlayerLevelThreshold(level, 0) * 3.9999999329447746)
            << level;
}

TEST(PlayerLevelEconomy, RewardIsTheValueOfLevelPlusTenSecondsPlusTen) {
    // The reward is perSecond × price × (level + 10) + 10: the last row gives 2 × 1.5 × 15 + 10 =
    // 55. Without production just the 10 remains, whatever the price and level.
    const struct {
        double perSecond, price;
        int level;
        double reward;
    } cases[] = {{0, 1, 1, 10}, {0, 4, 57, 10}, {2, 1, 1, 32}, {2, 1.5, 5, 55}};
    for (const auto& c : cases)
        EXPECT_EQ(Economy::LevelUpReward(c.perSecond, c.price, c.level), c.reward) << "level " << c.level;
}

TEST(OfflineEconomy, AbsencesPayFromTwoMinutesUpToADay) {
    // At this rate and price each counted second is worth 0.5 × 2 × 0.15 = 0.15, so 121 s pay
    // about 18.15 and a full day about 12960. Two days are cut to 86400 s and pay the same as one.
    const double perSecond = 0.5, price = 2;
    const struct {
        double elapsed;
        bool pays;
        double counted;
    } cases[] = {{-30, false, -30}, {0, false, 0}, {120, false, 120}, {121, true, 121}, {86400, true, 86400},
                 {2 * 86400, true, 86400}};
    for (const auto& c : cases) {
        EXPECT_EQ(Economy::PaysOfflineIncome(c.elapsed), c.pays) << c.elapsed << " s";
        // Exactly 120 s does not pay yet, and a negative absence, as after a clock set back, does
        // not either. For these rows the counted column is not checked.
        if (!c.pays) continue;
        const double counted = Economy::OfflineCountedSeconds(c.elapsed);
        EXPECT_EQ(counted, c.counted) << c.elapsed << " s";
        // Left to right, with the single-precision 0.15 widened: 0.15000000596046448.
        EXPECT_EQ(Economy::OfflineIncome(counted, perSecond, price), c.counted * perSecond * price * 0.15000000596046448)
            << c.elapsed << " s";
    }
    // The share of a day is divided in double precision and narrowed once, so the expected value
    // is built the same way.
    EXPECT_EQ(Economy::OfflineCrateFill(121), static_cast<float>(121.0 / 86400));
    EXPECT_EQ(Economy::OfflineCrateFill(86400), 1.0f);
}

// The components' formula methods read their own stage, level and factor, and the
// scene's super eggs, and answer as the functions do.
TEST(EconomyWrappers, ComponentsAnswerWithTheirOwnState) {
    prodtest::World world;
    game::Depot& depot = world.AddDepot();
    game::PlayerLevel& player = world.AddPlayerLevel();
    // The components need a started scene to find the controller that supplies the super eggs.
    world.Start();
    EXPECT_EQ(depot.GetPricePerOneEgg(), 1.0);
    world.controller->SuperEggs.SetValue(100);
    EXPECT_EQ(depot.GetPricePerOneEgg(), Economy::PricePerEgg(100));
    // Owned and claimable super eggs are separate inputs: the egg price above follows the owned
    // count, and the player's thresholds follow the claimable count, which comes from lifetime
    // earnings.
    world.controller->LifetimeEarnings = 4.45e14;
    ASSERT_EQ(world.controller->SuperEggsAvailable(), 100);
    EXPECT_EQ(player.GetAmountForLevel(7), Economy::PlayerLevelThreshold(7, 100));
    EXPECT_EQ(player.GetLevelUpReward(), 10.0);

    depot.Level = 10;
    // No frame runs between the speedup and the checks, so the factor is still 4 when the delay
    // and the speed are read.
    depot.Speedup();
    EXPECT_EQ(depot.SpeedMultiplier, 4.0f);
    EXPECT_EQ(depot.GetCapacity(), Economy::TruckCapacity(10));
    EXPECT_EQ(depot.GetTruckDelay(), Economy::TruckDelay(10, 4));
    EXPECT_EQ(depot.GetTruckSpeed(), Economy::TruckSpeed(10, 4));
    EXPECT_EQ(depot.GetNextLevelUpgradePrice(10), Economy::DepotUpgradePrice(10));

    // These floor formulas depend on nothing but the stage and level, so the floor can stay
    // outside the scene.
    game::Floor floor;
    floor.Stage = 2;
    floor.Level = 150;
    EXPECT_EQ(floor.GetAmountPerOne(), Economy::EggsPerTrip(2, 150));
    EXPECT_EQ(floor.GetLevelUpgradePrice(150), Economy::FloorLevelPrice(2, 150));
    EXPECT_EQ(floor.CalculateHoneyPerSecond(), Economy::FloorEggsPerSecond(2, 150));
    EXPECT_EQ(floor.GetChickenSpeed(), Economy::ChickenSpeed(150));
    EXPECT_EQ(game::Floor::GetPrice(3), 720.0);
}

} // namespace
