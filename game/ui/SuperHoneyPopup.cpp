#include "game/ui/SuperHoneyPopup.h"

#include "game/core/BigNumbers.h"
#include "game/core/GameController.h"
#include "sdk/analytics/Analytics.h"

namespace game {

namespace {
constexpr double kMinimumClaim = 3;
} // namespace

void SuperHoneyPopup::Awake() {
    // Kept for the popup's whole life: the claimable number follows income also while closed.
    if (GameController* game = GameController::Instance())
        Subscriptions() += game->MoneyAmountChanged.Subscribe([this](double v) { MoneyAmountChanged(v); });
    if (ClaimButton) Subscriptions() += ClaimButton->OnClick.Subscribe([this] { ClaimButtonClick(); });
}

void SuperHoneyPopup::MoneyAmountChanged(double) {
    UpdateView();
}

void SuperHoneyPopup::OnOpen() {
    if (TotalAmount)
        TotalAmount->SetText(BigNumbers::Get(GameController::Instance()->SuperEggs.Value(), 1000000));
    UpdateView();
}

void SuperHoneyPopup::UpdateView() {
    double available = GameController::Instance()->SuperEggsAvailable();
    if (ClaimedWithRestart) ClaimedWithRestart->SetText(BigNumbers::Get(available, 1000000));
    if (ClaimButton) ClaimButton->SetInteractable(available >= kMinimumClaim);
}

void SuperHoneyPopup::ClaimButtonClick() {
    GameController* game = GameController::Instance();
    // Read before the reset, which zeroes the lifetime earnings it comes from.
    game->SuperEggs.SetValue(game->SuperEggs.Value() + game->SuperEggsAvailable());
    sdk::Analytics::Current().DesignEvent("Prestige");
    game->Reset();
    Close();
}

} // namespace game
