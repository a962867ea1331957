// The prestige popup: the claim threshold of 3, the claim with its reset, and the
// claimable number following the balance while open.
#include "UiTestWorld.h"

#include "game/ui/SuperHoneyPopup.h"

#include <gtest/gtest.h>

namespace {

using uitest::UiTestWorld;

// Lifetime earnings that give exactly this many claimable super eggs
// (floor(150 × sqrt(earnings / 10^15))).
constexpr double kEarningsFor2 = 2.5e11;
constexpr double kEarningsFor3 = 4.5e11;
constexpr double kEarningsFor7 = 2.3e12;

struct PrestigeWorld : UiTestWorld {
    PrestigeWorld() {
        popup = &AddPopup<game::SuperHoneyPopup>("SuperHoneyPopup");
        popup->TotalAmount = AddText(*popup, "Total");
        popup->ClaimedWithRestart = AddText(*popup, "Claimable");
        popup->ClaimButton = AddButton(*popup, "Claim");
        Start();
        analytics->Clear();
    }
    bool Shown() const { return popup->GetGameObject().ActiveInHierarchy(); }
    game::SuperHoneyPopup* popup = nullptr;
};

TEST(SuperHoneyPopup, ClaimNeedsAtLeastThreeClaimable) {
    const std::tuple<double, const char*, bool> cases[] = {
        {0, "0", false}, {kEarningsFor2, "2", false}, {kEarningsFor3, "3", true}, {kEarningsFor7, "7", true}};
    for (const auto& [earnings, shown, enabled] : cases) {
        SCOPED_TRACE(shown);
        PrestigeWorld w;
        w.controller->LifetimeEarnings = earnings;
        w.popup->Open();
        EXPECT_EQ(w.popup->ClaimedWithRestart->GetText(), shown);
        EXPECT_EQ(w.popup->ClaimButton->Interactable(), enabled);
    }
}

TEST(SuperHoneyPopup, ClaimAddsTheClaimableResetsTheGameAndReopensAtZero) {
    PrestigeWorld w;
    w.controller->SuperEggs.SetValue(5);
    w.controller->SetMoneyAmount(1234);
    w.controller->LifetimeEarnings = kEarningsFor7;
    w.popup->Open();
    EXPECT_EQ(w.popup->TotalAmount->GetText(), "5");
    EXPECT_EQ(w.popup->ClaimedWithRestart->GetText(), "7");

    UiTestWorld::Press(*w.popup->ClaimButton);
    EXPECT_EQ(w.controller->SuperEggs.Value(), 12);
    EXPECT_EQ(w.controller->MoneyAmount(), 0);
    EXPECT_EQ(w.controller->LifetimeEarnings, 0);
    EXPECT_EQ(w.analytics->Events(),
              (std::vector<sdk::RecordingAnalytics::Event>{{"Prestige", std::nullopt}}));
    EXPECT_FALSE(w.Shown());

    w.popup->Open();
    EXPECT_EQ(w.popup->TotalAmount->GetText(), "12");
    EXPECT_EQ(w.popup->ClaimedWithRestart->GetText(), "0");
    EXPECT_FALSE(w.popup->ClaimButton->Interactable());
}

TEST(SuperHoneyPopup, IncomeWhileOpenUpdatesTheClaimableAndTheButton) {
    PrestigeWorld w;
    w.controller->LifetimeEarnings = kEarningsFor2;
    w.popup->Open();
    ASSERT_FALSE(w.popup->ClaimButton->Interactable());
    // A rise of the balance adds the whole new balance to the lifetime earnings.
    w.controller->SetMoneyAmount(kEarningsFor3 - kEarningsFor2);
    EXPECT_EQ(w.popup->ClaimedWithRestart->GetText(), "3");
    EXPECT_TRUE(w.popup->ClaimButton->Interactable());
    // The owned number is refreshed only at opening.
    w.controller->SuperEggs.SetValue(40);
    w.controller->SetMoneyAmount(kEarningsFor3);
    EXPECT_EQ(w.popup->TotalAmount->GetText(), "0");
}

} // namespace
