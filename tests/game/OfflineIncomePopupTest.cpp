// The offline income popup and its crate gauge: plain and double claims, the amount
// label, the double button following video availability, and the gauge's limits.
#include "UiTestWorld.h"

#include "game/ui/CrateFill.h"
#include "game/ui/OfflineIncomePopup.h"

#include <gtest/gtest.h>

namespace {

using uitest::UiTestWorld;

// An offline income popup with its buttons, amount label and crate gauge, wired to the controller.
// Each test begins with a balance of 500 and an empty event list.
struct OfflineWorld : UiTestWorld {
    OfflineWorld() {
        popup = &AddPopup<game::OfflineIncomePopup>("OfflineIncomePopup");
        popup->ClaimButton = AddButton(*popup, "Claim");
        popup->DoubleCollectButton = AddButton(*popup, "DoubleCollect");
        popup->AmountText = AddText(*popup, "Amount");
        engine::GameObject& crate = scene->CreateObject("Crate", &popup->GetTransform());
        crate.AddComponent<engine::RectTransform>();
        crate_ = &crate.AddComponent<game::CrateFill>();
        crate_->Fill = AddImage(crate, "Fill");
        crate_->Top = AddImage(crate, "Top");
        // A non-zero x, so that a gauge update that overwrote it would be noticed.
        crate_->Top->GetComponent<engine::RectTransform>()->anchoredPosition = {35, 0};
        // Neither range starts at zero, so a level passed on without being mapped to these limits
        // gives a wrong result.
        crate_->FillMin = 0.2f;
        crate_->FillMax = 0.9f;
        crate_->TopPosYMin = -50;
        crate_->TopPosYMax = 150;
        popup->CrateFill = *crate_;
        controller->OfflineIncomePopup = *popup;
        Start();
        // Balance and events are set after Start(), so nothing done while starting can change what
        // the tests begin with.
        controller->SetMoneyAmount(500);
        analytics->Clear();
    }
    // Adds a RectTransform along with the image, because the position of the top is read and
    // written through it.
    engine::Image& AddImage(engine::GameObject& parent, const std::string& name) {
        engine::GameObject& go = scene->CreateObject(name, &parent.GetTransform());
        go.AddComponent<engine::RectTransform>();
        return go.AddComponent<engine::Image>();
    }
    // The amount has to be set before Open(), so that the popup opens with the label for this
    // offer.
    void Offer(double amount) {
        popup->IncomeAmount = amount;
        popup->Open();
    }
    bool Shown() const { return popup->GetGameObject().ActiveInHierarchy(); }
    engine::Vec2 TopPosition() const {
        return crate_->Top->GetComponent<engine::RectTransform>()->anchoredPosition;
    }

    game::OfflineIncomePopup* popup = nullptr;
    game::CrateFill* crate_ = nullptr;
};

TEST(OfflineIncomePopup, PlainClaimCreditsTheAmountOnceAndCloses) {
    OfflineWorld w;
    w.Offer(1500);
    UiTestWorld::Press(*w.popup->ClaimButton);
    EXPECT_EQ(w.controller->MoneyAmount(), 2000);
    // Compares the whole list, so a second or different event would fail too. This event carries
    // no value.
    EXPECT_EQ(w.analytics->Events(),
              (std::vector<sdk::RecordingAnalytics::Event>{{"OfflineIncome:1xCollected", std::nullopt}}));
    EXPECT_FALSE(w.Shown());
    EXPECT_EQ(game::UIPopup::CurrentOpen(), nullptr);
}

// Tries the double button in three states: without a video, with a video closed early, and with
// one watched to the end. Only the last one pays, and only it closes the popup.
TEST(OfflineIncomePopup, DoubleClaimPaysOnlyWhenTheVideoGrantsItsReward) {
    OfflineWorld w;
    w.Offer(1500);
    EXPECT_FALSE(w.popup->DoubleCollectButton->Interactable());
    // Clicks directly, although the button is not interactable, to show that the popup also holds
    // back when no video is available.
    w.popup->DoubleCollectButton->Click(); // no video loaded: nothing happens
    w.Frame();
    EXPECT_TRUE(w.Shown());
    EXPECT_EQ(w.network->Rewarded().ShowCount(), 0);

    // A video becoming available while open enables the button.
    w.LoadRewardedVideo();
    EXPECT_TRUE(w.popup->DoubleCollectButton->Interactable());

    // Abandoned before the reward: nothing credited, still open, button off until the next video.
    UiTestWorld::Press(*w.popup->DoubleCollectButton);
    w.network->Rewarded().CloseEarly();
    w.Frame();
    EXPECT_EQ(w.controller->MoneyAmount(), 500);
    EXPECT_TRUE(w.Shown());
    EXPECT_FALSE(w.popup->DoubleCollectButton->Interactable());
    EXPECT_EQ(w.analytics->Count("OfflineIncome:2xCollected"), 0);

    // The abandoned video is used up, so a new one has to be loaded before the button works again.
    w.LoadRewardedVideo();
    UiTestWorld::Press(*w.popup->DoubleCollectButton);
    w.network->Rewarded().WatchToEnd();
    w.Frame();
    // The starting 500 plus twice the 1500 on offer; the abandoned attempt added nothing.
    EXPECT_EQ(w.controller->MoneyAmount(), 500 + 3000);
    EXPECT_EQ(w.analytics->Count("OfflineIncome:2xCollected"), 1);
    EXPECT_EQ(w.analytics->Count("OfflineIncome:1xCollected"), 0);
    EXPECT_FALSE(w.Shown());
}

// 999999 and 1000000 sit on either side of the switch to the short form. The same popup takes
// every offer without being closed in between, so opening it again must refresh the label.
TEST(OfflineIncomePopup, AmountIsShownInFullBelowAMillionAndShortFromIt) {
    const std::pair<double, const char*> cases[] = {
        {1500, "$1,500"}, {999999, "$999,999"}, {1000000, "$1M"}, {1234567, "$1.23M"}};
    OfflineWorld w;
    for (const auto& [amount, text] : cases) {
        w.Offer(amount);
        EXPECT_EQ(w.popup->AmountText->GetText(), text) << amount;
    }
}

// The level is limited to 0 to 1 and then mapped linearly onto both ranges. Half full gives 0.2 +
// 0.5 * 0.7 = 0.55 for the fill and -50 + 0.5 * 200 = 50 for the top. A level of 2 behaves like 1,
// and -1 like 0.
TEST(CrateFill, FillAndTopFollowTheClampedLevel) {
    struct Case {
        float fill;
        float amount;
        float topY;
    };
    const Case cases[] = {{0, 0.2f, -50}, {0.5f, 0.55f, 50}, {1, 0.9f, 150}, {2, 0.9f, 150}, {-1, 0.2f, -50}};
    OfflineWorld w;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fill);
        // Goes through the popup, so the popup's link to the gauge is tested as well.
        w.popup->SetCrateFill(c.fill);
        EXPECT_FLOAT_EQ(w.crate_->Fill->FillAmount(), c.amount);
        EXPECT_FLOAT_EQ(w.TopPosition().y, c.topY);
        EXPECT_EQ(w.TopPosition().x, 35.0f); // x is left alone
    }
}

} // namespace
