// The floor manager in a small scene: the stack along −z, loading and saving the
// floors, the reset, the offer of the next floor (money, player level, videos), the
// placeholder and the building's height, and the hatchery lookup.
#include "ProductionWorld.h"
#include "engine/input/EventSystem.h"
#include "game/services/AdController.h"
#include "sdk/ads/ScriptedAdNetwork.h"

#include <gtest/gtest.h>

namespace {

using prodtest::kFloorDepth;
using prodtest::World;

// Builds a small production scene for each case, starts it and reads back what the floor manager
// created, shows, charges and saves. Values written to the store before Start stand for a saved
// game, because the floors and levels are taken from it at the start. After that the cases act
// through the player level, the balance, video rewards or a pressed button, and look at the floor
// list, the two offer buttons, the placeholder and the labels. Chickens need two more frames after
// Start, so cases that count them run those frames first.
class FloorManagerTest : public ::testing::Test {
protected:
    // Reads the object's own active flag, so a hidden parent would not make this false.
    bool Shown(const engine::Component& c) const { return c.GetGameObject().ActiveSelf(); }
    bool Shown(const engine::Transform& t) const { return t.GetGameObject().ActiveSelf(); }
    // A whole click, down and then up on the same button. Going through the pointer handlers lets
    // the button refuse the click while it is not interactable, which a direct call to the
    // purchase would bypass.
    void Press(game::SpriteButton& button) {
        button.OnPointerDown(engine::PointerEventData{});
        button.OnPointerUp(engine::PointerEventData{});
    }

    World world;
};

// With one floor the next costs 60 and needs player level 5. The empty store gives player level 1,
// so four level-ups are needed before the offer appears.
TEST_F(FloorManagerTest, ANewGameHasOneFloorAndOffersTheNextFromPlayerLevelFive) {
    world.AddProduction();
    world.Start();
    game::FloorManager& m = *world.manager;
    ASSERT_EQ(m.Floors.size(), 1u);
    game::Floor& floor = world.FloorAt(0);
    EXPECT_EQ(floor.Stage, 1);
    EXPECT_EQ(floor.Level, 1);
    // The first floor sits at a fixed offset of -0.25, and each further floor lies one depth
    // beyond the one before it.
    EXPECT_EQ(floor.GetTransform().LocalPosition().z, -0.25f);
    EXPECT_TRUE(floor.GetTransform().IsChildOf(m.GetTransform()));
    EXPECT_EQ(m.FloorDepth(), kFloorDepth);
    EXPECT_EQ(m.GetNextFloorPrice(), 60);
    EXPECT_EQ(m.GetNextFloorMinimumLevel(), 5);
    EXPECT_EQ(m.BuyNewFloorPrice->Text(), "$60");
    EXPECT_EQ(m.WatchVideoButtonText->Text(), "0 / 3");
    EXPECT_FALSE(Shown(*m.BuyNewFloorButton));
    EXPECT_FALSE(Shown(*m.WatchVideoButton)) << "no video loaded";
    EXPECT_FALSE(Shown(*m.EmptyFloor));
    EXPECT_EQ(m.Height(), kFloorDepth);
    // The tolerance accepts the value rounded to four decimals. The next check is exact: with a
    // single floor the total must be that floor's own rate.
    EXPECT_NEAR(m.TotalHoneyPerSecond(), 0.0359, 5e-5);
    EXPECT_EQ(m.TotalHoneyPerSecond(), floor.CalculateHoneyPerSecond());

    // Three level-ups take the player from 1 to 4, all short of the minimum. The one after the
    // loop reaches 5 and must refresh the buttons without a frame being run.
    for (int level = 2; level <= 4; ++level) {
        world.player->DoLevelup();
        EXPECT_FALSE(Shown(*m.BuyNewFloorButton)) << "player level " << level;
    }
    world.player->DoLevelup();
    EXPECT_TRUE(Shown(*m.BuyNewFloorButton)) << "player level 5";
    EXPECT_TRUE(Shown(*m.EmptyFloor));
    // The placeholder stands at minus the depth times the number of floors, without the floors'
    // -0.25 offset. It also adds one depth to the height: one floor and the placeholder make two.
    EXPECT_EQ(m.EmptyFloor->LocalPosition().z, -kFloorDepth);
    EXPECT_EQ(m.Height(), 2 * kFloorDepth);
}

TEST_F(FloorManagerTest, BuyingAFloorWithMoney) {
    world.Store().SetInt("PLayerLevel", 5);
    world.AddProduction();
    world.Start();
    game::FloorManager& m = *world.manager;
    ASSERT_TRUE(Shown(*m.BuyNewFloorButton));
    // The player level decides whether the button shows and the balance whether it can be pressed.
    // Here level 5 is enough but the balance is 0 against a price of 60.
    EXPECT_FALSE(m.BuyNewFloorButton->Interactable.Value());
    Press(*m.BuyNewFloorButton);
    EXPECT_EQ(m.Floors.size(), 1u) << "a non-interactable button does not click";

    world.controller->SetMoneyAmount(59);
    EXPECT_FALSE(m.BuyNewFloorButton->Interactable.Value());
    world.controller->SetMoneyAmount(100);
    EXPECT_TRUE(m.BuyNewFloorButton->Interactable.Value());
    // Two rewards stop one short of a free floor, which leaves a count that the paid floor below
    // has to clear.
    m.OnVideoRewarded();
    m.OnVideoRewarded();
    EXPECT_EQ(m.WatchVideoButtonText->Text(), "2 / 3");
    Press(*m.BuyNewFloorButton);

    ASSERT_EQ(m.Floors.size(), 2u);
    EXPECT_EQ(world.controller->MoneyAmount(), 40);
    game::Floor& second = world.FloorAt(1);
    EXPECT_EQ(second.Stage, 2);
    EXPECT_EQ(second.Level, 1);
    EXPECT_EQ(second.GetTransform().LocalPosition().z, -0.25f - kFloorDepth);
    // The price rises twelvefold from 60 to 720, and the minimum level is five per existing floor,
    // so two floors ask for 10. The player is still at 5, which is why the button and the
    // placeholder are hidden again.
    EXPECT_EQ(m.GetNextFloorPrice(), 720);
    EXPECT_EQ(m.GetNextFloorMinimumLevel(), 10);
    EXPECT_EQ(m.BuyNewFloorPrice->Text(), "$720");
    EXPECT_EQ(m.WatchVideoButtonText->Text(), "0 / 3") << "every new floor clears the video count";
    EXPECT_FALSE(Shown(*m.BuyNewFloorButton));
    EXPECT_FALSE(Shown(*m.EmptyFloor));
    EXPECT_EQ(m.EmptyFloor->LocalPosition().z, -2 * kFloorDepth);
    // The flag was computed while the old count was still in place: 40 against 60.
    EXPECT_FALSE(m.BuyNewFloorButton->Interactable.Value());
    EXPECT_EQ(world.analytics->Events().back(), (sdk::RecordingAnalytics::Event{"Floor:NewFloor", 2.0f}));
}

// The player is at level 1 and has no money, yet the third reward adds a floor. This path checks
// neither the minimum level of 5 nor the price.
TEST_F(FloorManagerTest, ThreeRewardedVideosBringAFreeFloor) {
    world.AddProduction();
    world.Start();
    game::FloorManager& m = *world.manager;
    const char* labels[] = {"1 / 3", "2 / 3"};
    for (const char* label : labels) {
        m.OnVideoRewarded();
        EXPECT_EQ(m.WatchVideoButtonText->Text(), label);
        EXPECT_EQ(m.Floors.size(), 1u);
    }
    m.OnVideoRewarded();
    EXPECT_EQ(m.Floors.size(), 2u);
    EXPECT_EQ(m.VideoRewardedAmount(), 0);
    EXPECT_EQ(m.WatchVideoButtonText->Text(), "0 / 3");
    EXPECT_EQ(world.controller->MoneyAmount(), 0) << "a free floor costs nothing";
    // A free floor is reported under another event name than a bought one, with the new floor's
    // stage, 2, as the value in both cases.
    EXPECT_EQ(world.analytics->Events().back(), (sdk::RecordingAnalytics::Event{"Floor:NewFloorAD", 2.0f}));
}

TEST_F(FloorManagerTest, FloorsAreSavedAndLoadedWithTheirLevels) {
    world.Store().SetInt("floors_amount", 3);
    const int32_t levels[] = {40, 12, 1};
    for (int i = 0; i < 3; ++i)
        world.Store().SetInt("floor_" + std::to_string(i + 1), levels[i]);
    world.AddProduction();
    world.Start();
    game::FloorManager& m = *world.manager;
    ASSERT_EQ(m.Floors.size(), 3u);
    // One chicken plus one for every ten full levels: level 40 gives 1 + 4, level 12 gives 1 + 1
    // and level 1 gives 1.
    const size_t chickens[] = {5, 2, 1};
    for (int i = 0; i < 3; ++i) {
        game::Floor& f = world.FloorAt(static_cast<size_t>(i));
        EXPECT_EQ(f.Stage, i + 1);
        EXPECT_EQ(f.Level, levels[i]);
        EXPECT_EQ(f.GetTransform().LocalPosition().z, -0.25f - kFloorDepth * static_cast<float>(i));
        EXPECT_TRUE(f.Chickens.empty());
    }
    world.Frames(2);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(world.FloorAt(static_cast<size_t>(i)).Chickens.size(), chickens[i]);

    world.controller->SetMoneyAmount(1e9);
    // Only the middle floor is upgraded, from 12 to 13, so the saved keys show that each floor
    // writes its own level under its one-based number.
    world.FloorAt(1).Upgrade();
    world.controller->SaveGame(100);
    EXPECT_EQ(world.Store().GetInt("floors_amount", 0), 3);
    EXPECT_EQ(world.Store().GetInt("floor_1", 0), 40);
    EXPECT_EQ(world.Store().GetInt("floor_2", 0), 13);
    EXPECT_EQ(world.Store().GetInt("floor_3", 0), 1);
}

TEST_F(FloorManagerTest, AMissingFloorKeyLoadsLevelOneAndACountOfZeroLoadsNothing) {
    {
        // The inner scope ends this world before the second one is made. The gap at floor_2 must
        // not shift the others: the third floor still reads 7 from its own key.
        World w;
        w.Store().SetInt("floors_amount", 3);
        w.Store().SetInt("floor_1", 40);
        w.Store().SetInt("floor_3", 7);
        w.AddProduction();
        w.Start();
        ASSERT_EQ(w.manager->Floors.size(), 3u);
        EXPECT_EQ(w.FloorAt(1).Level, 1);
        EXPECT_EQ(w.FloorAt(2).Level, 7);
    }
    World w;
    // A stored count of zero is not the same as an absent count, which gives a new game one floor.
    // With no floors the price is 4 and the minimum level 5 × 0 = 0.
    w.Store().SetInt("floors_amount", 0);
    w.AddProduction();
    w.Start();
    EXPECT_TRUE(w.manager->Floors.empty());
    EXPECT_EQ(w.manager->GetNextFloorPrice(), 4);
    EXPECT_EQ(w.manager->GetNextFloorMinimumLevel(), 0);
}

TEST_F(FloorManagerTest, ResetLeavesOneFloorAndKeepsTheDepth) {
    world.Store().SetInt("floors_amount", 3);
    world.Store().SetInt("floor_2", 12);
    world.AddProduction();
    world.Start();
    game::FloorManager& m = *world.manager;
    ASSERT_EQ(m.BuyNewFloorPrice->Text(), "$8,640");
    // The references are copied before the reset because the manager's list is refilled. Each one
    // turns false once its floor is gone, which a raw pointer could not tell.
    std::vector<engine::Ref<game::Floor>> old(m.Floors.begin(), m.Floors.end());
    world.controller->Reset();
    for (const auto& f : old)
        EXPECT_FALSE(f) << "old floors are removed at once";
    ASSERT_EQ(m.Floors.size(), 1u);
    EXPECT_EQ(world.FloorAt(0).Stage, 1);
    EXPECT_EQ(world.FloorAt(0).Level, 1);
    EXPECT_EQ(world.FloorAt(0).GetTransform().LocalPosition().z, -0.25f);
    EXPECT_EQ(m.FloorDepth(), kFloorDepth);
    EXPECT_EQ(m.BuyNewFloorPrice->Text(), "$8,640") << "the label waits for its next refresh";
    EXPECT_EQ(world.Store().GetInt("floors_amount", 0), 1);
    EXPECT_EQ(world.Store().GetInt("floor_1", 0), 1);
    EXPECT_EQ(world.Store().GetInt("floor_2", 0), 12) << "keys of higher floors keep their old values";
    world.Frames(2);
    EXPECT_EQ(world.FloorAt(0).Chickens.size(), 1u);
}

TEST_F(FloorManagerTest, HeightCountsThePlaceholderWhileItShows) {
    world.Store().SetInt("floors_amount", 3);
    // Three floors ask for player level 15. No ad network is set up, so the watch button cannot
    // bring out the placeholder in place of the buy button.
    world.Store().SetInt("PLayerLevel", 14); // one short of the fourth floor, no video
    world.AddProduction();
    world.Start();
    game::FloorManager& m = *world.manager;
    EXPECT_FALSE(Shown(*m.BuyNewFloorButton));
    EXPECT_FALSE(Shown(*m.EmptyFloor));
    EXPECT_EQ(m.Height(), 3 * kFloorDepth);
    world.player->DoLevelup();
    EXPECT_TRUE(Shown(*m.BuyNewFloorButton));
    EXPECT_TRUE(Shown(*m.EmptyFloor));
    EXPECT_EQ(m.EmptyFloor->LocalPosition().z, -3 * kFloorDepth);
    EXPECT_EQ(m.Height(), 4 * kFloorDepth);
}

TEST_F(FloorManagerTest, TheWatchButtonShowsTwoLevelsEarlyWithALoadedVideo) {
    auto network = std::make_shared<sdk::ScriptedAdNetwork>();
    // The network is made current before the ad controller is added, so that the controller finds
    // it when the scene starts.
    sdk::AdNetwork::SetCurrent(network);
    world.Object("Ads").AddComponent<game::AdController>();
    world.Store().SetInt("PLayerLevel", 2);
    world.AddProduction();
    world.Start();
    game::FloorManager& m = *world.manager;
    network->Rewarded().FinishLoad();
    world.Frames(2);
    ASSERT_TRUE(game::AdController::RewardVideoAvailable().Value());
    // The watch button needs a loaded video and a gap of at most two levels to the minimum, while
    // the buy button needs the full level. Level 3 of 5 therefore shows one without the other.
    EXPECT_FALSE(Shown(*m.WatchVideoButton)) << "5 - 2 > 2";
    world.player->DoLevelup();
    EXPECT_TRUE(Shown(*m.WatchVideoButton)) << "5 - 3 = 2";
    EXPECT_TRUE(Shown(*m.EmptyFloor));
    EXPECT_FALSE(Shown(*m.BuyNewFloorButton));

    // Three videos through the button: each credited by the reward callback.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(Shown(*m.WatchVideoButton)) << "video " << i;
        Press(*m.WatchVideoButton);
        network->Rewarded().WatchToEnd();
        world.Frames(2);
        // Each watched video has to be replaced by a newly loaded one, or the button would be
        // missing at the top of the next pass.
        network->Rewarded().FinishLoad();
        world.Frames(2);
    }
    EXPECT_EQ(m.Floors.size(), 2u);
    world.scene.reset(); // the ads go before their network
    sdk::AdNetwork::SetCurrent(nullptr);
}

TEST_F(FloorManagerTest, HatcheryLookupTakesTheHighestThresholdNotAboveTheLevel) {
    // The thresholds are out of order and hold 100 twice. At level 300 the last entry that fits is
    // the second 100, but the answer must be 200, so a search cannot just keep its last match. At
    // level 100 the first of the two equal entries wins.
    world.AddFloorManager({1, 100, 200, 100});
    world.Start();
    const auto& h = world.manager->Hatcheries;
    const struct {
        int level;
        size_t index;
    } cases[] = {{1, 0}, {99, 0}, {100, 1}, {199, 1}, {200, 2}, {300, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(world.manager->GetHatcheryForLevel(c.level), h[c.index].Get()) << "level " << c.level;
    // Level 0 lies below every threshold, so the lookup has nothing to return and gives null.
    EXPECT_EQ(world.manager->GetHatcheryForLevel(0), nullptr);
}

} // namespace
