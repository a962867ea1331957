// The level-up popup: single and double collect, the interstitial levels, the labels,
// and the focus rule.
#include "UiTestWorld.h"

#include "engine/log/Log.h"
#include "game/core/BigNumbers.h"
#include "game/core/SaveKeys.h"
#include "game/production/Floor.h"
#include "game/production/FloorManager.h"
#include "game/selling/PlayerLevel.h"
#include "game/ui/LevelUpPopup.h"

#include <gtest/gtest.h>

namespace {

using uitest::UiTestWorld;

// The player level, a floor manager with one producing floor (so that the reward depends
// on the level) and the popup.
struct LevelUpWorld : UiTestWorld {
    // The level goes into the store before the PlayerLevel component exists, so the component
    // loads it as a saved game would. Start() comes last, once every button and label is wired to
    // the popup.
    explicit LevelUpWorld(int32_t startLevel, bool withProduction = true) {
        platform.Store().SetInt(game::keys::PlayerLevel, startLevel);
        level = &scene->CreateObject("PlayerLevel").AddComponent<game::PlayerLevel>();
        manager = &scene->CreateObject("Floors").AddComponent<game::FloorManager>();
        // With this floor the reward grows with the player level, which the payout tests need.
        // Without it nothing is produced and the reward stays at its fixed part of 10.
        if (withProduction) {
            game::Floor& floor = scene->CreateObject("Floor 1").AddComponent<game::Floor>();
            floor.Level = 25;
            manager->Floors.emplace_back(floor);
        }
        popup = &AddPopup<game::LevelUpPopup>("LevelUpPopup");
        popup->LevelupButton = AddButton(*popup, "Collect");
        popup->LevelUpRewardText = AddText(*popup, "Reward");
        popup->LevelupButton2X = AddButton(*popup, "Collect2X");
        popup->LevelUpRewardText2X = AddText(*popup, "Reward2X");
        Start();
    }
    // Asks for the state in the hierarchy, so a popup under a hidden parent counts as not shown.
    bool Shown() const { return popup->GetGameObject().ActiveInHierarchy(); }

    engine::LogCapture log; // the floor manager reports its missing template
    // Plain pointers to components that live in the scene. The constructor sets all three, so they
    // are valid for as long as the world is.
    game::PlayerLevel* level = nullptr;
    game::FloorManager* manager = nullptr;
    game::LevelUpPopup* popup = nullptr;
};

// Each case names the level being left, while the popup raises the level by one: leaving 5 reaches
// 6 and shows an interstitial, leaving 6 reaches 7 and shows none. Every case gets a fresh world,
// so shows and events do not add up across cases.
TEST(LevelUpPopup, SingleCollectPaysTheRewardAndShowsAnInterstitialAtSomeLevels) {
    struct Case {
        int32_t from;
        bool interstitial;
    };
    const Case cases[] = {{1, false},  {4, false},  {5, true},  {6, false}, {7, true}, {17, true},
                          {18, false}, {19, false}, {20, true}, {21, true}, {34, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE("from level " + std::to_string(c.from));
        LevelUpWorld w(c.from);
        // An ad is ready in every case, so a count of zero comes from the level and not from a
        // lack of ads.
        w.LoadInterstitial();
        // Cleared before Open(), so the exact comparison of the event list below also shows that
        // opening records nothing.
        w.analytics->Clear();
        w.popup->Open();
        // The reward must be read before the press, because collecting raises the level and with
        // it the next reward.
        const double reward = w.level->GetLevelUpReward();
        const double before = w.controller->MoneyAmount();
        UiTestWorld::Press(*w.popup->LevelupButton);
        EXPECT_EQ(w.controller->MoneyAmount(), before + reward);
        EXPECT_EQ(w.level->CurrentLevel, c.from + 1);
        EXPECT_EQ(w.InterstitialShows(), c.interstitial ? 1 : 0);
        // The event carries the level just reached, so collecting at level 5 reports 6.
        EXPECT_EQ(w.analytics->Events(), (std::vector<sdk::RecordingAnalytics::Event>{
                                             {"LevelUp:1xCollected", static_cast<float>(c.from + 1)}}));
        EXPECT_FALSE(w.Shown());
        // Closing has to release the shared record of the open popup too, not only hide the
        // object.
        EXPECT_EQ(game::UIPopup::CurrentOpen(), nullptr);
    }
}

TEST(LevelUpPopup, BothLabelsShowTheSingleReward) {
    {
        LevelUpWorld w(1, /*withProduction=*/false);
        w.popup->Open();
        // Nothing produced: the reward is exactly 10.
        EXPECT_EQ(w.popup->LevelUpRewardText->GetText(), "$10");
        EXPECT_EQ(w.popup->LevelUpRewardText2X->GetText(), "2 x $10");
    }
    {
        LevelUpWorld w(12);
        w.popup->Open();
        // The amount depends on production, so the expected text is built with the number
        // formatter instead of being written out. The second label repeats the single amount
        // behind "2 x " and does not show the doubled sum.
        const std::string reward = game::BigNumbers::Get(w.level->GetLevelUpReward(), 1000000);
        EXPECT_EQ(w.popup->LevelUpRewardText->GetText(), "$" + reward);
        EXPECT_EQ(w.popup->LevelUpRewardText2X->GetText(), "2 x $" + reward);
    }
}

// Follows the double collect from the press through the video to the payout. The amount is fixed
// by the level at which the popup was opened: twice the reward of level 5, although the player
// ends at level 6.
TEST(LevelUpPopup, DoubleCollectPaysTwiceTheRewardOfTheLevelBeforeAfterTheVideo) {
    LevelUpWorld w(5);
    // An interstitial is loaded although none should appear. Otherwise the zero count at the end
    // would prove nothing.
    w.LoadInterstitial();
    w.LoadRewardedVideo();
    w.popup->Open();
    // The video was loaded before Open(), so the button has to pick up the availability when the
    // popup opens.
    ASSERT_TRUE(w.popup->LevelupButton2X->Interactable());
    const double reward = w.level->GetLevelUpReward();
    const double before = w.controller->MoneyAmount();

    UiTestWorld::Press(*w.popup->LevelupButton2X);
    w.Frame();
    EXPECT_TRUE(w.Shown()); // open while the video plays
    EXPECT_EQ(w.controller->MoneyAmount(), before);

    // Only a video watched to its end pays. The frame after it gives the reward time to arrive
    // before the balance is checked.
    w.network->Rewarded().WatchToEnd();
    w.Frame();
    EXPECT_EQ(w.controller->MoneyAmount(), before + (reward + reward));
    // Guards the payout check above: if levels 5 and 6 gave equal rewards, that check could not
    // tell which of them was paid.
    ASSERT_NE(w.level->GetLevelUpReward(), reward); // the reward does depend on the level
    EXPECT_EQ(w.level->CurrentLevel, 6);
    EXPECT_EQ(w.analytics->Count("LevelUp:2xCollected"), 1);
    EXPECT_EQ(w.analytics->Count("LevelUp:1xCollected"), 0);
    // The count of one checked above means this loop finds the event, so the value check cannot be
    // skipped unnoticed.
    for (const auto& e : w.analytics->Events()) {
        if (e.id == "LevelUp:2xCollected") {
            EXPECT_EQ(e.value, 6.0f);
        }
    }
    EXPECT_EQ(w.InterstitialShows(), 0); // no level rule on this path
    EXPECT_FALSE(w.Shown());
}

TEST(LevelUpPopup, WithoutAVideoTheDoubleButtonIsOffAndFollowsAvailability) {
    LevelUpWorld w(3);
    w.popup->Open();
    EXPECT_FALSE(w.popup->LevelupButton2X->Interactable());
    w.popup->LevelupButton2X->Click(); // even a forced click shows nothing
    w.Frame();
    EXPECT_EQ(w.network->Rewarded().ShowCount(), 0);
    EXPECT_TRUE(w.Shown());

    // The popup is already open here. The button must react to the availability change itself,
    // without being reopened and without a frame passing.
    w.LoadRewardedVideo();
    EXPECT_TRUE(w.popup->LevelupButton2X->Interactable());
}

TEST(LevelUpPopup, RegainingFocusWhileShownClosesItWithoutPaying) {
    LevelUpWorld w(4);
    w.popup->Open();
    w.Frame();
    // Drops whatever opening recorded, so the empty list further down speaks for the close alone.
    w.analytics->Clear();
    const double before = w.controller->MoneyAmount();
    // Losing focus leaves the popup open; only the return of focus closes it. That close is a
    // plain one: no money, no level and no event.
    w.platform.GetEngine().NotifyFocus(false);
    EXPECT_TRUE(w.Shown());
    w.platform.GetEngine().NotifyFocus(true);
    EXPECT_FALSE(w.Shown());
    EXPECT_EQ(w.controller->MoneyAmount(), before);
    EXPECT_EQ(w.level->CurrentLevel, 4);
    EXPECT_TRUE(w.analytics->Events().empty());
    EXPECT_EQ(w.popup->PopupClosesCount(), 1);
    // Hidden, it hears no more focus notifications.
    w.platform.GetEngine().NotifyFocus(true);
    EXPECT_EQ(w.popup->PopupClosesCount(), 1);
}

// Covers focus coming back before the reward is delivered. The popup is hidden by then, yet the
// pending reward must still pay, raise the level from 8 to 9 and record its event.
TEST(LevelUpPopup, FocusBeforeTheRewardArrivesClosesFirstAndTheRewardStillPays) {
    LevelUpWorld w(8);
    w.LoadRewardedVideo();
    w.popup->Open();
    w.Frame();
    const double reward = w.level->GetLevelUpReward();
    const double before = w.controller->MoneyAmount();
    UiTestWorld::Press(*w.popup->LevelupButton2X);
    // Sent between the press and the end of the video, which is the order this test is about.
    w.platform.GetEngine().NotifyFocus(true);
    EXPECT_FALSE(w.Shown());
    EXPECT_EQ(w.popup->PopupClosesCount(), 1);

    w.network->Rewarded().WatchToEnd();
    w.Frame();
    EXPECT_EQ(w.controller->MoneyAmount(), before + (reward + reward));
    EXPECT_EQ(w.level->CurrentLevel, 9);
    EXPECT_EQ(w.analytics->Count("LevelUp:2xCollected"), 1);
    // The focus change closed it once and the reward closes it again, so the counter also counts a
    // close of a popup that is already hidden.
    EXPECT_EQ(w.popup->PopupClosesCount(), 2); // Close() once more
}

} // namespace
