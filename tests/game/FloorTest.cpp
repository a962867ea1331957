// A floor in a small scene (made by the floor manager, as in the game): its
// chickens, labels and marker, upgrades and their hatchery changes, booked trips
// with their particles and pooled income labels.
#include "ProductionWorld.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using prodtest::World;

// Runs one floor through its life in a started scene: chickens arriving, upgrades being paid, the
// hatchery changing and trips turning into eggs, particles and income labels. The helper stores
// the level, starts the scene and runs two frames, since the chickens arrive on the second. After
// that the cases write the balance and call the floor directly. Most effects are checked at once,
// while removal of an old hatchery and release of particles need further frames.
class FloorTest : public ::testing::Test {
protected:
    // Loads a single floor at level; returns it after the frame that gives it its chickens.
    game::Floor& StartWithFloorAt(int32_t level, const std::vector<int32_t>& hatcheries = {1},
                                  float dt = prodtest::kFrame) {
        // No floor count is stored, so the manager makes its default single floor, and that floor
        // reads its level from floor_1. The level has to be in the store before Start.
        world.AddProduction(hatcheries);
        world.Store().SetInt("floor_1", level);
        world.Start(dt);
        world.Frame(dt); // the floor's first frame
        world.Frame(dt); // its chickens arrive
        return world.FloorAt(0);
    }

    World world;
};

TEST_F(FloorTest, ANewFloorHasOneChickenAnEmptyIncomeLabelAndATitle) {
    world.AddProduction();
    world.Start();
    game::Floor& floor = world.FloorAt(0);
    EXPECT_TRUE(floor.Chickens.empty());
    world.Frame();
    EXPECT_EQ(floor.LevelName->Text(), "Stage 1 - Level 1");
    EXPECT_TRUE(floor.Chickens.empty()) << "chickens come on the frame after the first frame";
    world.Frame();
    ASSERT_EQ(floor.Chickens.size(), 1u);
    game::Chicken& chicken = *floor.Chickens[0];
    EXPECT_EQ(chicken.Floor.Get(), &floor);
    EXPECT_TRUE(chicken.GetTransform().IsChildOf(floor.GetTransform()));
    EXPECT_FLOAT_EQ(chicken.GetTransform().Position().x, 15);
    EXPECT_EQ(floor.ProductivityText->Text(), "") << "below one egg a second";
    // The factor is single precision widened to double, which is not the same number as a double
    // 1.07. The exact comparison would fail with the plain literal.
    EXPECT_EQ(floor.GetLevelUpgradePrice(floor.Level), 4.0 * static_cast<double>(1.07f));
    EXPECT_NEAR(floor.CalculateHoneyPerSecond(), 0.0359, 5e-5);
    EXPECT_FLOAT_EQ(floor.Particles->StartLifetimeMultiplier(), 4.5f);
    EXPECT_FALSE(floor.UpgradeAvailableImage->GetGameObject().ActiveSelf());
    EXPECT_FALSE(floor.IsMaxLevel());
}

TEST_F(FloorTest, ChickensFollowTheLevel) {
    // One chicken plus the level divided by ten, rounded down: 9 gives 1, 25 gives 1 + 2 and 299
    // gives 1 + 29.
    const struct {
        int32_t level;
        size_t chickens;
    } cases[] = {{9, 1}, {25, 3}, {299, 30}};
    for (const auto& c : cases) {
        World w;
        w.AddProduction();
        w.Store().SetInt("floor_1", c.level);
        w.Start();
        w.Frames(2);
        EXPECT_EQ(w.FloorAt(0).Chickens.size(), c.chickens) << "level " << c.level;
    }
}

TEST_F(FloorTest, UpgradesAddAChickenAtEveryTenthLevel) {
    game::Floor& floor = StartWithFloorAt(9);
    world.controller->SetMoneyAmount(1000);
    // The price is read before the upgrade because it belongs to the level being left; afterwards
    // the floor would quote the price for level 10.
    const double price = floor.GetLevelUpgradePrice(9);
    floor.Upgrade();
    EXPECT_EQ(floor.Level, 10);
    EXPECT_EQ(world.controller->MoneyAmount(), 1000 - price);
    EXPECT_EQ(floor.Chickens.size(), 2u);
    EXPECT_EQ(floor.LevelName->Text(), "Stage 1 - Level 10");
    floor.Upgrade();
    EXPECT_EQ(floor.Chickens.size(), 2u) << "10 to 11 adds none";
}

TEST_F(FloorTest, AnUpgradeWithoutTheMoneyIsRefused) {
    game::Floor& floor = StartWithFloorAt(9);
    const double price = floor.GetLevelUpgradePrice(9);
    // One hundredth short must change neither the level nor the balance. The exact price is then
    // enough and leaves zero, so the comparison includes equality.
    world.controller->SetMoneyAmount(price - 0.01);
    floor.Upgrade();
    EXPECT_EQ(floor.Level, 9);
    EXPECT_EQ(world.controller->MoneyAmount(), price - 0.01);
    world.controller->SetMoneyAmount(price);
    floor.Upgrade();
    EXPECT_EQ(floor.Level, 10);
    EXPECT_EQ(world.controller->MoneyAmount(), 0);
}

TEST_F(FloorTest, TheLastUpgradeHidesTheButtonAndTheMarker) {
    game::Floor& floor = StartWithFloorAt(299);
    // The balance is far above any price here, so what hides the marker after the upgrade is the
    // top level and not a lack of money.
    world.controller->SetMoneyAmount(1e300);
    EXPECT_TRUE(floor.UpgradeAvailableImage->GetGameObject().ActiveSelf());
    EXPECT_TRUE(floor.UpgradeButton->GetGameObject().ActiveSelf());
    floor.Upgrade();
    EXPECT_TRUE(floor.IsMaxLevel());
    EXPECT_EQ(floor.Chickens.size(), 31u);
    EXPECT_FALSE(floor.UpgradeButton->GetGameObject().ActiveSelf());
    EXPECT_FALSE(floor.UpgradeAvailableImage->GetGameObject().ActiveSelf());
    // The amount differs from the previous one because writing an equal balance raises no event,
    // and the marker would then not be asked to update at all.
    world.controller->SetMoneyAmount(2e300);
    EXPECT_FALSE(floor.UpgradeAvailableImage->GetGameObject().ActiveSelf()) << "never shown at the top level";
}

TEST_F(FloorTest, AFloorLoadedAtTheTopLevelHasNoUpgradeButton) {
    // The top level comes from the store here, without an upgrade, so the start itself has to hide
    // the button. Level 300 gives 1 + 30 chickens.
    game::Floor& floor = StartWithFloorAt(300);
    EXPECT_FALSE(floor.UpgradeButton->GetGameObject().ActiveSelf());
    EXPECT_EQ(floor.Chickens.size(), 31u);
}

TEST_F(FloorTest, TheMarkerShowsWithTheBalanceExactlyAtThePrice) {
    game::Floor& floor = StartWithFloorAt(1);
    const double price = floor.GetLevelUpgradePrice(1);
    // The largest double below the price, so the two writes differ by the smallest possible step
    // and pin the boundary to equality.
    world.controller->SetMoneyAmount(std::nextafter(price, 0.0));
    EXPECT_FALSE(floor.UpgradeAvailableImage->GetGameObject().ActiveSelf());
    world.controller->SetMoneyAmount(price);
    EXPECT_TRUE(floor.UpgradeAvailableImage->GetGameObject().ActiveSelf());
}

TEST_F(FloorTest, TheIncomeLabelShowsMoneyPerSecondFromOneEggASecond) {
    game::Floor& floor = StartWithFloorAt(100);
    // 100 × 3 eggs × 11 chickens / (28 / 2 + 0.3) ≈ 230.8 eggs a second at one money each.
    EXPECT_EQ(floor.ProductivityText->Text(), "$231 / s");
}

TEST_F(FloorTest, UpgradesChangeTheHatcheryAtAThresholdOnly) {
    game::Floor& floor = StartWithFloorAt(99, {1, 100, 200});
    world.controller->SetMoneyAmount(1e12);
    game::Hatchery* first = floor.CurrentHatchery();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Level, 1);
    EXPECT_NE(first, world.manager->Hatcheries[0].Get()) << "the floor holds its own copy";
    floor.Upgrade();
    game::Hatchery* second = floor.CurrentHatchery();
    EXPECT_NE(second, first);
    EXPECT_EQ(second->Level, 100);
    EXPECT_EQ(second->GetTransform().LocalPosition(), (engine::Vec3{0, 0, -1}));
    // The particles must move to the egg source of the new hatchery, or they would go on coming
    // out where the old one had it.
    EXPECT_EQ(floor.Particles->GetTransform().Position(), second->EggSourcePos->Position());
    // The tracked reference is taken while the old hatchery still exists, since removal waits for
    // the end of the frame. The raw pointer must not be followed after that frame.
    engine::Ref<game::Hatchery> old(first);
    world.Frame();
    EXPECT_FALSE(old) << "the old hatchery is removed at the end of the frame";
    floor.Upgrade();
    EXPECT_EQ(floor.CurrentHatchery(), second) << "100 to 101 keeps it";
}

TEST_F(FloorTest, TheHatcheryIsComparedByThresholdNotByIdentity) {
    game::Floor& floor = StartWithFloorAt(100, {1, 100, 100});
    world.controller->SetMoneyAmount(1e12);
    EXPECT_EQ(world.manager->GetHatcheryForLevel(100), world.manager->Hatcheries[1].Get());
    // The lookup for level 100 gives the first of the two equal templates, while the floor now
    // holds a copy of the second. Going to 101 finds threshold 100 on both sides and keeps the
    // copy; comparing templates would have replaced it.
    floor.SetHatchery(*world.manager->Hatcheries[2]); // an equal threshold, another template
    game::Hatchery* current = floor.CurrentHatchery();
    floor.Upgrade();
    EXPECT_EQ(floor.CurrentHatchery(), current);
}

TEST_F(FloorTest, ChickenExitIsFifteenAlongXAtAFixedHeightWithARandomZ) {
    game::Floor& floor = StartWithFloorAt(1);
    const engine::Vec3 p = floor.GetTransform().Position();
    std::set<float> zs;
    // Twenty draws check the range of z on both sides of the floor, and the set then shows that
    // the draws are not all the same. The height is a world value, not an offset from the floor.
    for (int i = 0; i < 20; ++i) {
        const engine::Vec3 exit = floor.ChickenExit();
        EXPECT_EQ(exit.x, p.x + 15);
        EXPECT_EQ(exit.y, 0.1f);
        EXPECT_GE(exit.z, p.z - 3);
        EXPECT_LE(exit.z, p.z + 3);
        zs.insert(exit.z);
    }
    EXPECT_GT(zs.size(), 1u);
}

TEST_F(FloorTest, TripsBookEggsAndReleaseParticlesOneEvery012Seconds) {
    // Frames of 0.06 s make the 0.12 s waits exact.
    constexpr float dt = 0.06f;
    game::Floor& floor = StartWithFloorAt(1, {1}, dt);
    game::Depot& depot = *world.depot;
    for (int i = 0; i < 3; ++i)
        floor.ChickenDone(); // three trips in one frame
    // At level 1 a trip brings one egg but three particles, so three trips give 3 eggs in the
    // depot and 9 particles waiting.
    EXPECT_EQ(floor.ParticlesToEmit(), 9);
    EXPECT_EQ(depot.Amount, 3);
    EXPECT_EQ(depot.AmountText->Text(), "3");
    // Every label is still showing when the next trip ends, so none can be reused and the pool
    // grows to one per trip.
    ASSERT_EQ(floor.IncomeTextPool().size(), 3u);

    const engine::Vec3 destination = floor.GetChickenDesination();
    for (const auto& label : floor.IncomeTextPool()) {
        EXPECT_TRUE(label->GetGameObject().ActiveSelf());
        EXPECT_EQ(label->Text(), "$1");
        const engine::Vec3 local = label->GetTransform().LocalPosition();
        EXPECT_GE(local.x, destination.x);
        EXPECT_LE(local.x, destination.x + 4);
        EXPECT_GE(local.y, destination.y);
        EXPECT_LE(local.y, destination.y + 2);
        EXPECT_EQ(local.z, 0);
    }

    int frames = 0;
    // The frame limit ends the loop if no particle comes. At 0.06 s a frame, the bound below
    // allows 17 frames, or 1.02 s.
    while (floor.Particles->AliveCount() == 0 && frames < 30) {
        world.Frame(dt);
        ++frames;
    }
    EXPECT_LE(frames * dt, 1.03f) << "an idle routine looks again within a second";
    EXPECT_EQ(floor.Particles->AliveCount(), 1);
    // Each further particle takes two frames: the first frame brings 0.06 s and releases nothing,
    // the second completes 0.12 s and releases one.
    for (int emitted = 2; emitted <= 9; ++emitted) {
        world.Frame(dt);
        EXPECT_EQ(floor.Particles->AliveCount(), emitted - 1);
        world.Frame(dt);
        EXPECT_EQ(floor.Particles->AliveCount(), emitted);
    }
    EXPECT_EQ(floor.ParticlesToEmit(), 0);
    // Five more frames would be time for two further releases, so a count of 9 shows that the
    // queue has run dry. The particles live 4.5 s and the oldest is about 1.3 s old, so none has
    // expired either.
    world.Frames(5, dt);
    EXPECT_EQ(floor.Particles->AliveCount(), 9);

    // The labels hid themselves; the next trip reuses the first of them.
    world.Advance(1, dt);
    for (const auto& label : floor.IncomeTextPool())
        EXPECT_FALSE(label->GetGameObject().ActiveSelf());
    floor.ChickenDone();
    EXPECT_EQ(floor.IncomeTextPool().size(), 3u);
    EXPECT_TRUE(floor.IncomeTextPool()[0]->GetGameObject().ActiveSelf());
}

TEST_F(FloorTest, IncomeLabelsShowTheMoneyOfOneTrip) {
    game::Floor& floor = StartWithFloorAt(150);
    // One egg is worth 1 + 0.03 per super egg, so 100 of them make it 1 + 3 = 4.
    world.controller->SuperEggs.SetValue(100); // four money an egg
    floor.ChickenDone();
    // 150 × 30 eggs at 4 each = 18,000, written short from 10,000 on.
    EXPECT_EQ(floor.IncomeTextPool().back()->Text(), "$18K");
    // The depot counts eggs and not money: 150 × 30 = 4,500, while the label shows four times
    // that.
    EXPECT_EQ(world.depot->Amount, 4500);
}

} // namespace
