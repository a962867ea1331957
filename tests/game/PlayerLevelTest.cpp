// The player level in a small scene: the held total at a threshold, the bar, the
// button and rays, DoLevelup and its event, the reward, load, save and reset.
#include "ProductionWorld.h"

#include <gtest/gtest.h>

namespace {

using prodtest::World;

// Drives the player level through egg sales, stored values and direct calls, and reads the result
// from its fields, its label, its bar and its button.
class PlayerLevelTest : public ::testing::Test {
protected:
    PlayerLevelTest() {
        world.AddDepot(); // eggs are sold at its price
        player = &world.AddPlayerLevel();
    }

    // Button and rays have to agree for a level-up to count as due.
    bool Due() const {
        return player->LevelupButton->Interactable() && player->LevelUpRays->GetGameObject().ActiveSelf();
    }
    // Not the same as !Due(): with the button on and the rays off, or the reverse, both helpers
    // return false, so a half-updated display fails either check.
    bool Idle() const {
        return !player->LevelupButton->Interactable() && !player->LevelUpRays->GetGameObject().ActiveSelf();
    }

    World world;
    game::PlayerLevel* player = nullptr;
};

// Level 1 runs from 0 to 3 eggs and level 2 from 3 to 10. Sales beyond the threshold are dropped,
// not carried over: 2 + 3 eggs count as 3, and so do 100 more.
TEST_F(PlayerLevelTest, TheTotalIsHeldAtTheThresholdUntilTheLevelUp) {
    world.Start();
    EXPECT_EQ(player->CurrentLevel, 1);
    EXPECT_EQ(player->LevelText->GetText(), "Level 1");
    EXPECT_EQ(player->Progress->FillAmount(), 0);
    EXPECT_TRUE(Idle());

    world.controller->SellEggs(2);
    EXPECT_FLOAT_EQ(player->Progress->FillAmount(), 2.0f / 3.0f);
    EXPECT_TRUE(Idle());
    world.controller->SellEggs(3); // 5 sold: held at the level-2 threshold of 3
    EXPECT_EQ(player->TotalSoldAmount, 3);
    EXPECT_EQ(player->Progress->FillAmount(), 1);
    EXPECT_TRUE(Due());
    world.controller->SellEggs(100); // a pending level-up keeps the total at the threshold
    EXPECT_EQ(player->TotalSoldAmount, 3);
    EXPECT_EQ(player->CurrentLevel, 1) << "the level never rises by itself";

    // Subscribed after the sales, so the list holds what DoLevelup() raises: one call with the new
    // level.
    std::vector<int32_t> raised;
    auto sub = player->OnPlayerLevelUp.Subscribe([&](int32_t level) { raised.push_back(level); });
    player->DoLevelup();
    EXPECT_EQ(player->CurrentLevel, 2);
    EXPECT_EQ(player->LevelText->GetText(), "Level 2");
    EXPECT_EQ(player->Progress->FillAmount(), 0) << "(3 - 3) / (10 - 3)";
    EXPECT_TRUE(Idle());
    EXPECT_EQ(raised, std::vector<int32_t>{2});
}

TEST_F(PlayerLevelTest, ALevelUpStillDueAfterDoLevelupStaysDue) {
    // A stored total of exactly 3 is enough to make the level-up due right after loading.
    world.Store().SetDouble("PlayerTotalSold", 3);
    world.Start();
    ASSERT_TRUE(Due());
    // Written straight to the field, past the limit that sales are held to. DoLevelup() then has
    // to hold the total at the next threshold, 10, which makes the next level-up due at once.
    player->TotalSoldAmount = 1000; // beyond the threshold of level 3 as well
    player->DoLevelup();
    EXPECT_EQ(player->TotalSoldAmount, 10);
    EXPECT_TRUE(Due());
}

TEST_F(PlayerLevelTest, LoadsItsKeysAndSavesThem) {
    // The key's odd capitals matter: the level is loaded and saved under exactly this spelling, so
    // changing it would lose the stored level.
    world.Store().SetInt("PLayerLevel", 4);
    world.Store().SetInt("Playerlevel", 9); // a look-alike key is not the player level
    world.Store().SetDouble("PlayerTotalSold", 60);
    world.Start();
    EXPECT_EQ(player->CurrentLevel, 4);
    EXPECT_EQ(player->TotalSoldAmount, 60) << "below the level-5 threshold of 104.8576";
    EXPECT_EQ(player->LevelText->GetText(), "Level 4");
    // The bar shows the share of the way from the threshold of level 4 to that of level 5, not
    // from zero.
    EXPECT_FLOAT_EQ(player->Progress->FillAmount(),
                    static_cast<float>((60 - player->GetAmountForLevel(4)) /
                                       (player->GetAmountForLevel(5) - player->GetAmountForLevel(4))));
    // DoLevelup() does not check that a level-up is due: with 60 of 104.8576 sold the level still
    // rises to 5, and the total stays at 60.
    player->DoLevelup();
    world.controller->SaveGame(5);
    EXPECT_EQ(world.Store().GetInt("PLayerLevel", 0), 5);
    EXPECT_EQ(world.Store().GetDouble("PlayerTotalSold", 0), 60);
}

TEST_F(PlayerLevelTest, ResetStartsOverAtLevelOne) {
    world.Store().SetInt("PLayerLevel", 7);
    world.Store().SetDouble("PlayerTotalSold", 500);
    world.Start();
    world.controller->Reset();
    EXPECT_EQ(player->CurrentLevel, 1);
    EXPECT_EQ(player->TotalSoldAmount, 0);
    EXPECT_EQ(player->LevelText->GetText(), "Level 1");
    EXPECT_EQ(player->Progress->FillAmount(), 0);
    EXPECT_TRUE(Idle());
    // The reset reaches the store as well, with no separate save in this test.
    EXPECT_EQ(world.Store().GetInt("PLayerLevel", 0), 1);
}

TEST_F(PlayerLevelTest, RewardIsTheSalesValueOfLevelPlusTenSecondsPlusTen) {
    world.AddDepot();
    world.AddFloorManager();
    world.Start();
    world.Frame();
    ASSERT_EQ(world.manager->Floors.size(), 1u);
    const double perSecond = world.manager->TotalHoneyPerSecond();
    // At level 1 and a price of 1.0 the reward is the sales value of 1 + 10 = 11 seconds of
    // production, plus 10.
    EXPECT_EQ(player->GetLevelUpReward(), perSecond * 1.0 * 11 + 10);
    world.controller->SuperEggs.SetValue(100);
    // No eggs were sold; the call only brings the level to 2. The reward then covers 12 seconds at
    // the depot's new price.
    player->DoLevelup();
    EXPECT_EQ(player->GetLevelUpReward(), perSecond * world.depot->GetPricePerOneEgg() * 12 + 10);
}

} // namespace
