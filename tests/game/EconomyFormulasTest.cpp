// The economy's formulas, table by table, to the bit where the precision of a step
// decides the result: floors (chickens, speeds, eggs per trip, prices, income), the
// depot (capacity, upgrade price, truck rate and speed) and the player level.
#include "ProductionWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace {

using game::Depot;
using game::Floor;
using game::PlayerLevel;

// A value computed in single precision and widened survives a round trip through float.
bool IsSinglePrecision(double v) {
    // Narrowing rounds to the nearest float, so a double that needs more than 24 significant bits,
    // such as 16.21, fails. Passing is weaker evidence: a small whole number such as 115 passes
    // whichever way it was computed.
    return static_cast<double>(static_cast<float>(v)) == v;
}

// The floor belongs to no scene and no game object. Stage and Level are the inputs of the formulas
// tested through it, so both are set before any method that reads the floor's own state.
Floor MakeFloor(int32_t stage, int32_t level) {
    Floor f;
    f.Stage = stage;
    f.Level = level;
    return f;
}

TEST(FloorFormulas, ChickensPerLevel) {
    // The counts equal level / 10 + 1 in whole numbers, so level 99 gives 9 + 1 = 10 and level 100
    // gives 10 + 1 = 11.
    const struct {
        int level, chickens;
    } cases[] = {{1, 1},   {9, 1},    {10, 2},   {19, 2},   {25, 3},
                 {99, 10}, {100, 11}, {290, 30}, {299, 30}, {300, 31}};
    Floor f;
    for (const auto& c : cases)
        EXPECT_EQ(f.GetChickensAmountForLevel(c.level), c.chickens) << "level " << c.level;
}

TEST(FloorFormulas, ChickenAndFillSpeedsAreSinglePrecision) {
    const struct {
        int level;
        float speed, fill;
    } cases[] = {{1, 1.01f, 1.01f * 0.15f}, {100, 2.0f, 0.3f}, {300, 4.0f, 0.6f}};
    for (const auto& c : cases) {
        Floor f = MakeFloor(1, c.level);
        EXPECT_EQ(f.GetChickenSpeed(), c.speed) << "level " << c.level;
        EXPECT_FLOAT_EQ(f.GetFillSpeed(), c.fill) << "level " << c.level;
        // The line above allows a few units of rounding against the table's value; this one
        // demands exactly the float product of the speed and 0.15f.
        EXPECT_EQ(f.GetFillSpeed(), f.GetChickenSpeed() * 0.15f) << "level " << c.level;
    }
}

// Eggs per trip = L × P0(S) × M(S, L): the table's borders for every kind of stage.
TEST(FloorFormulas, EggsPerTripFollowTheMultiplierTable) {
    // Rows sit on both sides of the borders because a comparison that is off by one level changes
    // nothing but the rows at a border. For stage 1, level 149 expects 149 × 1 × 3 = 447 eggs and
    // level 150 expects 150 × 1 × 30 = 4500.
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
        Floor f = MakeFloor(c.stage, c.level);
        const double expected = static_cast<double>(c.level) * c.p0 * c.multiplier;
        EXPECT_EQ(f.GetAmountPerOne(c.level), expected) << "stage " << c.stage << " level " << c.level;
        // Without an argument the method must take the level from the floor itself and reach the
        // same number.
        EXPECT_EQ(f.GetAmountPerOne(), expected) << "stage " << c.stage << " level " << c.level;
    }
}

TEST(FloorFormulas, FloorPricesAreSinglePrecisionPowersOfTwelve) {
    const struct {
        int stage;
        double price;
    } cases[] = {{1, 4}, {2, 60}, {3, 720}, {4, 8640}, {5, 103680}};
    for (const auto& c : cases)
        EXPECT_EQ(Floor::GetPrice(c.stage), c.price) << "stage " << c.stage;
    // Deeper stages keep the single-precision power and product.
    for (int stage = 6; stage <= 20; ++stage)
        EXPECT_TRUE(IsSinglePrecision(Floor::GetPrice(stage))) << stage;
}

// The level price is GetPrice(S) × R^level with R and the power in single precision.
TEST(FloorFormulas, LevelUpgradePriceUsesTheStagesSinglePrecisionRate) {
    const struct {
        int stage;
        float rate;
    } cases[] = {{1, 1.07f}, {2, 1.14f}, {3, 1.13f}, {16, 1.0f}, {17, 0.99f}};
    for (const auto& c : cases) {
        // The floor stays at level 1 while the argument changes, so a price that used the floor's
        // own level would fail from the second step on.
        Floor f = MakeFloor(c.stage, 1);
        for (int level : {1, 2, 10, 57, 299}) {
            // Two float arguments select the float overload of std::pow, so the power is rounded
            // before it is widened. An int exponent would give a double result that can differ in
            // the low bits.
            const double expected =
                Floor::GetPrice(c.stage) * static_cast<double>(std::pow(c.rate, static_cast<float>(level)));
            EXPECT_EQ(f.GetLevelUpgradePrice(level), expected) << "stage " << c.stage << " level " << level;
        }
    }
    // Exactly 4 × the single-precision 1.07, not 4.28.
    EXPECT_EQ(MakeFloor(1, 1).GetLevelUpgradePrice(1), 4.0 * static_cast<double>(1.07f));
    EXPECT_NE(MakeFloor(1, 1).GetLevelUpgradePrice(1), 4.28);
    EXPECT_NEAR(MakeFloor(2, 1).GetLevelUpgradePrice(1), 68.4, 1e-5);
}

TEST(FloorFormulas, IncomePerSecondHasASinglePrecisionDivisor) {
    Floor first = MakeFloor(1, 1);
    // At level 1 one chicken carries one egg, so the numerator is 1 and the divisor is 28 / 1.01 +
    // 0.15 × 1.01, about 27.874. The divisor is summed in float and widened once, at the end.
    const float speed = 1.01f;
    EXPECT_EQ(first.CalculateHoneyPerSecond(), 1.0 / static_cast<double>(28.0f / speed + 0.15f * speed));
    EXPECT_NEAR(first.CalculateHoneyPerSecond(), 0.0359, 5e-5);
    // The numerator is ((L × P0) × M) × N in double precision: stage 2 at level 150.
    Floor second = MakeFloor(2, 150);
    const float s2 = 2.5f;
    EXPECT_EQ(second.CalculateHoneyPerSecond(),
              (150.0 * 52 * 160 * 16) / static_cast<double>(28.0f / s2 + 0.15f * s2));
}

TEST(DepotFormulas, CapacityIsSinglePrecision) {
    Depot depot;
    const struct {
        int level;
        double capacity, tolerance;
    } cases[] = {{0, 115, 0}, {1, 146.155, 1e-5}, {10, 431.50, 0.005}, {50, 2212.18, 0.005}};
    for (const auto& c : cases) {
        const double v = depot.GetCapacity(c.level);
        EXPECT_NEAR(v, c.capacity, c.tolerance) << "level " << c.level;
        EXPECT_TRUE(IsSinglePrecision(v)) << "level " << c.level;
    }
    EXPECT_EQ(depot.GetCapacity(1), static_cast<double>(146.155f));
    // The call without an argument must follow the depot's own level.
    depot.Level = 10;
    EXPECT_EQ(depot.GetCapacity(), depot.GetCapacity(10));
}

TEST(DepotFormulas, UpgradePriceIsDoublePrecision) {
    Depot depot;
    const struct {
        int level;
        double price, tolerance;
    } cases[] = {
        {0, 1.1, 0}, {1, 16.21, 1e-12}, {2, 31.331, 1e-12}, {10, 152.853, 5e-4}, {100, 16658.67, 5e-3}};
    for (const auto& c : cases)
        EXPECT_NEAR(depot.GetNextLevelUpgradePrice(c.level), c.price, c.tolerance) << "level " << c.level;
    EXPECT_EQ(depot.GetNextLevelUpgradePrice(0), 1.1);
    EXPECT_FALSE(IsSinglePrecision(depot.GetNextLevelUpgradePrice(1)));
}

TEST(DepotFormulas, TruckRateAndSpeedFollowLevelAndFactor) {
    const struct {
        int level;
        float factor, delay, speed;
    } cases[] = {{0, 1, 20, 1}, {0, 4, 5, 4}, {100, 1, 10, 2}};
    for (const auto& c : cases) {
        // A new depot for each row keeps one row's factor out of the next.
        Depot depot;
        depot.Level = c.level;
        depot.SpeedMultiplier = c.factor;
        EXPECT_EQ(depot.GetTruckDelay(), c.delay) << "level " << c.level << " factor " << c.factor;
        EXPECT_EQ(depot.GetTruckSpeed(), c.speed) << "level " << c.level << " factor " << c.factor;
        EXPECT_EQ(depot.GetSpawnsPerSecond(), static_cast<float>(c.level) * 0.0005f + 0.05f);
    }
    // No frame runs here, so the factor has no time to decay and can be compared exactly with its
    // starting value.
    Depot depot;
    depot.Speedup();
    EXPECT_EQ(depot.SpeedMultiplier, 4.0f);
}

TEST(DepotFormulas, PricePerEggGrowsWithSuperEggsOwned) {
    // The price depends on the super eggs the controller holds, so this formula needs a running
    // scene. Setting the count after Start also shows that the depot reads the current value and
    // not one kept from its start.
    prodtest::World world;
    game::Depot& depot = world.AddDepot();
    world.Start();
    EXPECT_EQ(depot.GetPricePerOneEgg(), 1.0);
    world.controller->SuperEggs.SetValue(100);
    EXPECT_EQ(depot.GetPricePerOneEgg(), 100 * 0.03 + 1);
}

TEST(PlayerLevelFormulas, ThresholdsWithoutClaimableSuperEggs) {
    // Outside a scene there are no claimable super eggs, so the plain thresholds come back.
    PlayerLevel player;
    const struct {
        int level;
        double amount, tolerance;
    } cases[] = {{1, 0, 0},
                 {2, 3, 0},
                 {3, 10, 0},
                 {4, 58.9824, 1e-11},
                 {5, 104.8576, 1e-11},
                 {10, 1649.2674, 5e-5},
                 {20, 302231.45, 5e-3}};
    for (const auto& c : cases)
        EXPECT_NEAR(player.GetAmountForLevel(c.level), c.amount, c.tolerance) << c.level;
    EXPECT_EQ(player.GetAmountForLevel(4), 9 * std::pow(1.6, 4));
}

TEST(PlayerLevelFormulas, ClaimableSuperEggsRaiseThresholdsFromLevelFour) {
    prodtest::World world;
    game::PlayerLevel& player = world.AddPlayerLevel();
    world.Start();
    // Indexed by level, so slot 0 is neither filled nor read. The plain thresholds have to be
    // taken before the lifetime earnings change, because the same method answers differently
    // afterwards.
    double plain[21];
    for (int level = 1; level <= 20; ++level)
        plain[level] = player.GetAmountForLevel(level);
    // These earnings make 100 super eggs claimable without adding any to those owned, so it is the
    // claimable count that moves the thresholds. The assertion stops the test if the count
    // differs, since the factor below holds for exactly 100.
    world.controller->LifetimeEarnings = 4.45e14;
    ASSERT_EQ(world.controller->SuperEggsAvailable(), 100);
    for (int level = 1; level <= 3; ++level)
        EXPECT_EQ(player.GetAmountForLevel(level), plain[level]) << level;
    // The factor uses the single-precision 0.03 widened: 100 × 0.029999999329447746 + 1.
    for (int level = 4; level <= 20; ++level)
        EXPECT_EQ(player.GetAmountForLevel(level), plain[level] * 3.9999999329447746) << level;
}

TEST(PlayerLevelFormulas, RewardIsTenWithoutProduction) {
    // With no scene there is no income to multiply, which leaves the fixed part of the reward.
    PlayerLevel player;
    EXPECT_EQ(player.GetLevelUpReward(), 10.0);
}

} // namespace
