// The depot in a small scene: truck dispatch on its delay, the label, the upgrade,
// the selling wall and the pool, save, load and reset.
#include "ProductionWorld.h"
#include "game/selling/Wall.h"

#include <gtest/gtest.h>

namespace {

using prodtest::World;

// Frames of a quarter second add up exactly in single precision.
constexpr float kQuarter = 0.25f;

class DepotTest : public ::testing::Test {
protected:
    DepotTest() { depot = &world.AddDepot(); }

    int ActiveTrucks() const {
        int n = 0;
        for (const auto& t : depot->Trucks())
            if (t && t->GetGameObject().ActiveSelf()) ++n;
        return n;
    }
    // A solid trigger wall across the road at x = 3 (spans x 2.5 to 3.5).
    game::Wall& AddWall() {
        engine::GameObject& go = world.Object("Wall", nullptr, {3, 0, 0});
        go.AddComponent<engine::BoxCollider>().SetIsTrigger(true);
        return go.AddComponent<game::Wall>();
    }

    World world;
    game::Depot* depot = nullptr;
};

TEST_F(DepotTest, TrucksLeaveEveryTwentySecondsWithAtMostOneCapacity) {
    world.Store().SetDouble("HoneyInPipe", 250);
    world.Start(kQuarter);
    ASSERT_EQ(depot->Amount, 250);
    EXPECT_EQ(depot->AmountText->Text(), "250");
    // The first frame already counted; 20 s are 80 quarter frames.
    world.Frames(78, kQuarter);
    EXPECT_EQ(depot->Trucks().size(), 0u);
    const struct {
        double load, left;
        const char* label;
    } departures[] = {{115, 135, "135"}, {115, 20, "20"}, {20, 0, "0"}};
    for (size_t i = 0; i < std::size(departures); ++i) {
        world.Frame(kQuarter);
        ASSERT_EQ(depot->Trucks().size(), i + 1) << "truck " << i;
        EXPECT_EQ(depot->Trucks()[i]->Amount, departures[i].load);
        EXPECT_EQ(depot->LastAmount(), departures[i].load);
        EXPECT_EQ(depot->Amount, departures[i].left);
        EXPECT_EQ(depot->AmountText->Text(), departures[i].label);
        world.Frames(79, kQuarter);
        EXPECT_EQ(depot->Trucks().size(), i + 1) << "no truck before the next 20 s";
    }
    // An empty depot sends nothing, but keeps counting: new eggs leave at the next step.
    world.Frames(200, kQuarter);
    EXPECT_EQ(depot->Trucks().size(), 3u);
    depot->AddEggs(115);
    EXPECT_EQ(depot->AmountText->Text(), "115");
    world.Frame(kQuarter);
    EXPECT_EQ(depot->Trucks().size(), 4u);
    EXPECT_EQ(depot->Amount, 0) << "exactly one capacity leaves in one truck";
    EXPECT_EQ(depot->AmountText->Text(), "0");
}

TEST_F(DepotTest, TrucksDriveAlongTheirXAxisAtTheDepotsSpeed) {
    world.Store().SetInt("PipeLevel", 100);
    world.Store().SetDouble("HoneyInPipe", 10);
    depot->SpawnPoint->SetPosition({1, 0, 2});
    world.Start(kQuarter);
    world.Frames(39, kQuarter); // a level-100 truck leaves after 10 s
    ASSERT_EQ(ActiveTrucks(), 1);
    game::Truck& truck = *depot->Trucks()[0];
    const engine::Vec3 start = truck.GetTransform().Position();
    EXPECT_FLOAT_EQ(start.z, 2);
    world.Frames(4, kQuarter); // 1 s: 50 physics steps at 2 units/s
    EXPECT_NEAR(truck.GetTransform().Position().x - start.x, 2.0f, 0.041f); // within one physics step
    EXPECT_EQ(truck.GetTransform().Position().z, 2);
}

TEST_F(DepotTest, SpeedupDecaysToOneInOneAndAHalfSeconds) {
    world.Start();
    depot->Speedup();
    EXPECT_EQ(depot->GetTruckDelay(), 5.0f);
    world.Advance(1.45f);
    EXPECT_GT(depot->SpeedMultiplier, 1.0f);
    world.Advance(0.1f);
    world.Frame();
    EXPECT_EQ(depot->SpeedMultiplier, 1.0f);
}

TEST_F(DepotTest, UpgradeAtExactlyThePriceSucceeds) {
    world.Start();
    world.controller->SetMoneyAmount(1.0999999);
    depot->Upgrade();
    EXPECT_EQ(depot->Level, 0) << "too little money does nothing";
    EXPECT_FALSE(depot->UpgradeAvailableImage->GetGameObject().ActiveSelf());
    world.controller->SetMoneyAmount(1.1);
    EXPECT_TRUE(depot->UpgradeAvailableImage->GetGameObject().ActiveSelf())
        << "the marker shows at the price";
    depot->Upgrade();
    EXPECT_EQ(depot->Level, 1);
    EXPECT_EQ(world.controller->MoneyAmount(), 0);
    EXPECT_FALSE(depot->UpgradeAvailableImage->GetGameObject().ActiveSelf());
    ASSERT_EQ(world.analytics->Count("Game:Pipe:Upgrade"), 1);
    EXPECT_EQ(world.analytics->Events().back(), (sdk::RecordingAnalytics::Event{"Game:Pipe:Upgrade", 1.0f}));
}

TEST_F(DepotTest, ATruckLeavingTheWallIsSoldAndReturnsToThePool) {
    AddWall();
    int sales = 0;
    double soldEggs = 0;
    world.Store().SetDouble("HoneyInPipe", 30);
    world.Start(kQuarter);
    world.controller->SuperEggs.SetValue(100); // four money per egg
    auto sub = world.controller->OnEggsSold.Subscribe([&](double eggs) {
        ++sales;
        soldEggs = eggs;
    });
    world.Frames(79, kQuarter);
    ASSERT_EQ(ActiveTrucks(), 1);
    world.Frames(12, kQuarter); // 3 s at 1 unit/s: still inside the wall
    EXPECT_EQ(sales, 0);
    world.Frames(8, kQuarter); // out through the far side
    EXPECT_EQ(sales, 1);
    EXPECT_EQ(soldEggs, 30);
    EXPECT_EQ(world.controller->MoneyAmount(), 120);
    EXPECT_EQ(ActiveTrucks(), 0);

    // The next load reuses the parked truck from the spawn point, with only its new load.
    depot->AddEggs(7);
    for (int i = 0; i < 100 && ActiveTrucks() == 0; ++i)
        world.Frame(kQuarter);
    ASSERT_EQ(depot->Trucks().size(), 1u);
    EXPECT_EQ(ActiveTrucks(), 1);
    EXPECT_EQ(depot->Trucks()[0]->Amount, 7);
    EXPECT_EQ(depot->Trucks()[0]->GetTransform().Position().x, 0);
}

TEST_F(DepotTest, AColliderWithAnotherTagSellsNothing) {
    AddWall();
    engine::GameObject& crate = world.Object("Crate", nullptr, {2, 0, 0});
    crate.SetTag("Untagged");
    crate.AddComponent<engine::Rigidbody>();
    crate.AddComponent<engine::BoxCollider>();
    world.Start();
    int sales = 0;
    auto sub = world.controller->OnEggsSold.Subscribe([&](double) { ++sales; });
    world.Frames(3);                             // frames shorter than a physics step
    crate.GetTransform().SetPosition({6, 0, 0}); // out of the wall
    world.Frames(3);
    EXPECT_EQ(sales, 0);
    EXPECT_TRUE(crate.ActiveSelf());
}

TEST_F(DepotTest, ResetParksTrucksUnsoldAndEmptiesTheDepot) {
    AddWall();
    world.Store().SetDouble("HoneyInPipe", 400);
    world.Store().SetInt("PipeLevel", 3);
    world.Start(kQuarter);
    ASSERT_EQ(depot->Level, 3);
    int sales = 0;
    auto sub = world.controller->OnEggsSold.Subscribe([&](double) { ++sales; });
    while (depot->Trucks().empty())
        world.Frame(kQuarter);
    ASSERT_EQ(ActiveTrucks(), 1);
    world.controller->Reset();
    EXPECT_EQ(ActiveTrucks(), 0);
    EXPECT_EQ(depot->Amount, 0);
    EXPECT_EQ(depot->Level, 0);
    EXPECT_EQ(depot->AmountText->Text(), "0");
    world.Frames(40, kQuarter);
    EXPECT_EQ(sales, 0) << "the eggs on the road are lost";
    // The reset's save wrote the depot's keys.
    EXPECT_EQ(world.Store().GetDouble("HoneyInPipe", -1), 0);
    EXPECT_EQ(world.Store().GetInt("PipeLevel", -1), 0);
}

TEST_F(DepotTest, SaveWritesAmountAndLevel) {
    world.Start();
    depot->AddEggs(12.5);
    depot->Level = 7;
    world.controller->SaveGame(1000);
    EXPECT_EQ(world.Store().GetDouble("HoneyInPipe", -1), 12.5);
    EXPECT_EQ(world.Store().GetInt("PipeLevel", -1), 7);
}

} // namespace
