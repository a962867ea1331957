// The chicken's walk-fill-walk cycle and its boost. Most cases use a floor without a
// walkable surface, so a chicken stays exactly where the test puts it; one case lets
// the chickens walk a real floor.
#include "ProductionWorld.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using prodtest::kFrame;
using prodtest::World;
using State = game::Chicken::State;

// Drives a chicken through its states by setting its state and position by hand, running frames
// and reading back state, fill progress, agent speed and the eggs booked in the depot.
// StartStill() must come first in the cases that use Destination(), since it builds the world and
// sets the floor pointer. The fixture's World is shared by its helpers and the test body, and
// saved levels must be stored before Start(). Expected speeds are ranges because a leg's speed is
// random, whereas fill times are computed from the floor's fill speed.
class ChickenTest : public ::testing::Test {
protected:
    // One floor at level with one chicken that has already set off (its start delay is over).
    game::Chicken& StartStill(int32_t level = 1) {
        world.AddProduction({1}, /*walkable=*/false);
        // The level goes into the store before Start(), from where the floor takes it.
        world.Store().SetInt("floor_1", level);
        world.Start();
        // A new chicken waits up to 5 s, so 5.1 s is past the longest delay whatever was drawn.
        world.Advance(5.1f);
        floor = &world.FloorAt(0);
        return *floor->Chickens.at(0);
    }
    engine::Vec3 Destination() const { return floor->GetChickenDesination(); }

    World world;
    game::Floor* floor = nullptr;
};

TEST_F(ChickenTest, ArrivalTestsAreInclusiveAtExactlyOne) {
    game::Chicken& chicken = StartStill();
    const engine::Vec3 d = Destination();
    ASSERT_EQ(chicken.CurrentState, State::Forward);
    const float exitX = floor->ChickenExit().x;
    // The reach is 1 including the limit: 1.001 away keeps walking and exactly 1 arrives. On the
    // way to the filling place the whole 3D distance counts; on the way back only x does, so a z
    // of 50 does not prevent arrival.
    const struct {
        State from;
        engine::Vec3 at;
        State to;
    } cases[] = {
        {State::Forward, {d.x + 1.001f, d.y, d.z}, State::Forward},
        {State::Forward, {d.x + 1, d.y, d.z}, State::Fill},
        {State::Forward, {d.x, d.y + 1, d.z}, State::Fill}, // a distance in three dimensions
        {State::Backward, {exitX + 1.01f, 0.1f, 50}, State::Backward},
        {State::Backward, {exitX - 1, 0.1f, 50}, State::Forward}, // only x counts
        {State::Backward, {exitX + 1, 0.1f, -50}, State::Forward},
    };
    for (const auto& c : cases) {
        // State and position are both overwritten, so a row does not depend on where the one
        // before ended.
        chicken.CurrentState = c.from;
        chicken.SetPosition(c.at);
        world.Frame();
        EXPECT_EQ(chicken.CurrentState, c.to) << "from " << static_cast<int>(c.from) << " at x " << c.at.x;
    }
}

TEST_F(ChickenTest, AFillLastsOneOverTheFillSpeedAndBooksOneTripAFrameLater) {
    game::Chicken& chicken = StartStill();
    chicken.SetPosition(Destination());
    world.Frame();
    ASSERT_EQ(chicken.CurrentState, State::Fill);
    int frames = 0;
    // Progress is read after a frame has raised it; the limit of 1000 keeps a stuck fill from
    // hanging the test.
    while (chicken.FillProgress() < 1 && frames < 1000) {
        world.Frame();
        ++frames;
        EXPECT_FALSE(chicken.Agent().Enabled()) << "the agent is off while filling";
    }
    // About 6.6 s at level 1 (0.1515 a second).
    EXPECT_NEAR(frames * kFrame, 1 / (1.01f * 0.15f), 2 * kFrame);
    EXPECT_EQ(chicken.CurrentState, State::Fill);
    EXPECT_EQ(world.depot->Amount, 0) << "the crossing frame books nothing yet";
    // Reaching full progress and finishing the trip are separate steps: this next frame books the
    // egg, resets the progress, turns the chicken round and switches its agent back on.
    world.Frame();
    EXPECT_EQ(chicken.CurrentState, State::Backward);
    EXPECT_EQ(chicken.FillProgress(), 0);
    EXPECT_TRUE(chicken.Agent().Enabled());
    EXPECT_EQ(world.depot->Amount, 1);
    // Particles may still be queued or already be alive after this frame, so the sum is checked
    // and not either part.
    EXPECT_EQ(floor->ParticlesToEmit() + floor->Particles->AliveCount(), 3);
    EXPECT_EQ(floor->IncomeTextPool().size(), 1u);
}

TEST_F(ChickenTest, AnUpgradeDuringAFillSpeedsItUpFromTheNextFrame) {
    game::Chicken& chicken = StartStill();
    chicken.SetPosition(Destination());
    // The first of these frames detects the arrival; progress is measured afterwards as a
    // difference, so its starting value does not matter.
    world.Frames(3);
    ASSERT_EQ(chicken.CurrentState, State::Fill);
    float before = chicken.FillProgress();
    world.Frame();
    EXPECT_NEAR(chicken.FillProgress() - before, kFrame * floor->GetFillSpeed(), 1e-6f);
    // Enough money for the 99 upgrades that take the floor from level 1 to 100.
    world.controller->SetMoneyAmount(1e12);
    for (int i = 0; i < 99; ++i)
        floor->Upgrade();
    ASSERT_EQ(floor->Level, 100);
    // Taken again after the upgrades so that the difference covers one frame at the new rate: 0.3
    // a second against 0.1515 at level 1. The rate is therefore read while filling and not fixed
    // at arrival.
    before = chicken.FillProgress();
    world.Frame();
    EXPECT_NEAR(chicken.FillProgress() - before, kFrame * 0.3f, 1e-6f);
}

TEST_F(ChickenTest, SpeedupQuadruplesTheSpeedForTwoSecondsAndIgnoresASecondTap) {
    game::Chicken& chicken = StartStill(50);
    ASSERT_EQ(chicken.CurrentState, State::Forward);
    const float leg = chicken.Agent().Speed();
    ASSERT_GE(leg, 0.5f); // U(-1, 1) + 1.5
    ASSERT_LE(leg, 2.5f);
    chicken.Speedup();
    EXPECT_EQ(chicken.Agent().Speed(), leg * 4);
    EXPECT_TRUE(chicken.IsSpeedup());
    EXPECT_TRUE(chicken.SpeedupPS->ActiveSelf());
    world.Advance(1);
    // The second tap, 1 s in, must neither raise the speed to 16 times nor extend the boost: it is
    // still on at 1.95 s and over at 2.05 s after the first tap.
    chicken.Speedup();
    EXPECT_EQ(chicken.Agent().Speed(), leg * 4) << "a boost is not boosted again";
    world.Advance(0.95f);
    EXPECT_TRUE(chicken.IsSpeedup());
    world.Advance(0.1f);
    EXPECT_FALSE(chicken.IsSpeedup());
    EXPECT_FALSE(chicken.SpeedupPS->ActiveSelf());
    EXPECT_GE(chicken.Agent().Speed(), 0.5f);
    EXPECT_LE(chicken.Agent().Speed(), 2.5f);
}

TEST_F(ChickenTest, ANewLegEndsTheBoostButTheFirstTimerStillEndsTheNextOne) {
    game::Chicken& chicken = StartStill();
    chicken.CurrentState = State::Backward;
    chicken.Speedup();
    world.Advance(0.5f);
    // Backward arrival looks at x alone, so standing at the exit's x is enough to start the next
    // leg.
    chicken.SetPosition({floor->ChickenExit().x, 0.1f, 0}); // arrives: a new leg begins
    world.Frame();
    ASSERT_EQ(chicken.CurrentState, State::Forward);
    EXPECT_FALSE(chicken.IsSpeedup());
    EXPECT_FALSE(chicken.SpeedupPS->ActiveSelf());
    world.Advance(0.5f);
    chicken.Speedup(); // about 1 s after the first tap
    EXPECT_TRUE(chicken.IsSpeedup());
    // This is about 2.1 s after the first tap but only 1.1 s after the second. Ending the boost on
    // a new leg does not cancel the running timer, so the second boost is cut short.
    world.Advance(1.1f);
    EXPECT_FALSE(chicken.IsSpeedup()) << "the first timer fired 2 s after the first tap";
    EXPECT_FALSE(chicken.SpeedupPS->ActiveSelf());
}

TEST_F(ChickenTest, ATapOnAFillingChickenShowsTheEffectButKeepsTheFillRate) {
    game::Chicken& chicken = StartStill();
    chicken.SetPosition(Destination());
    world.Frames(2);
    ASSERT_EQ(chicken.CurrentState, State::Fill);
    const float stored = chicken.Agent().Speed();
    chicken.Speedup();
    // The agent's speed is raised even though the chicken stands still; the fill goes by the
    // floor's fill speed and so keeps its pace.
    EXPECT_EQ(chicken.Agent().Speed(), stored * 4);
    EXPECT_TRUE(chicken.SpeedupPS->ActiveSelf());
    const float before = chicken.FillProgress();
    world.Frame();
    EXPECT_NEAR(chicken.FillProgress() - before, kFrame * floor->GetFillSpeed(), 1e-6f);
}

TEST_F(ChickenTest, ANewChickenWaitsUpToFiveSecondsOfRealTimeWhateverTheTimeScale) {
    world.AddProduction();
    world.Store().SetInt("floor_1", 100); // 11 chickens
    world.Start();
    world.Frames(2);
    game::Floor& f = world.FloorAt(0);
    ASSERT_EQ(f.Chickens.size(), 11u);
    // With a time scale of 0 game time stands still, so the chickens can set off only if their
    // delay runs on unscaled time.
    world.GetEngine().GetTime().SetTimeScale(0);
    world.Advance(5.1f);
    for (const auto& c : f.Chickens)
        EXPECT_TRUE(c->Agent().HasDestination()) << "every chicken has set off";
    world.GetEngine().GetTime().SetTimeScale(1);
}

TEST_F(ChickenTest, ChickensWalkToTheHatcheryFillAndComeBack) {
    world.AddProduction();
    world.Store().SetInt("floor_1", 100);
    world.Start();
    game::Floor& f = world.FloorAt(0);
    // 40 s leave room for the longest start delay of 5 s, the walks and a fill of about 3.3 s at
    // level 100.
    world.Advance(40);
    // Eggs booked: still in the depot or on the trucks (there is no wall to sell them).
    double booked = world.depot->Amount;
    for (const auto& truck : world.depot->Trucks())
        booked += truck->Amount;
    // Each finished trip of a level-100 chicken books 100 × 3 eggs.
    const double trips = booked / f.GetAmountPerOne();
    // At least as many trips as there are chickens on the floor.
    EXPECT_GE(trips, 11);
    // A whole number shows that eggs are booked in full trips and that loading the trucks neither
    // loses nor adds a part of one.
    EXPECT_EQ(trips, std::floor(trips));
    for (const auto& c : f.Chickens)
        EXPECT_NEAR(c->GetTransform().Position().y, 0.1f, 1e-5f) << "on the surface";
}

} // namespace
