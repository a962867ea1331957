/*
 * Shows the super eggs a restart would grant and carries out the exchange. Ready() resolves the
 * GameController before Awake subscribes to it; money changes and opening then both lead to
 * UpdateView, which sets the number and enables the button. A claim adds the eggs, resets the game
 * and closes the popup.
 */
#include "game/ui/SuperHoneyPopup.h"

#include "game/core/BigNumbers.h"
#include "game/core/GameController.h"
#include "sdk/analytics/Analytics.h"

namespace game {

namespace {
constexpr double kMinimumClaim = 3;
} // namespace

bool SuperHoneyPopup::ResolveNeeds() {
    m_game = GameController::Instance();
    return m_game ? true : Missing("SuperHoneyPopup", "GameController");
}

void SuperHoneyPopup::Awake() {
    if (!Ready()) return;
    // Kept for the popup's whole life: the claimable number follows income also while closed.
    if (GameController* game = m_game.Get())
        Subscriptions() += game->MoneyAmountChanged.Subscribe([this](double v) { MoneyAmountChanged(v); });
    if (ClaimButton) Subscriptions() += ClaimButton->OnClick.Subscribe([this] { ClaimButtonClick(); });
}

void SuperHoneyPopup::MoneyAmountChanged(double) {
    UpdateView();
}

void SuperHoneyPopup::OnOpen() {
    GameController* game = m_game.Get();
    if (!game) return;
    // Set only on opening, which suffices for a claim because claiming closes the popup.
    if (TotalAmount) TotalAmount->SetText(BigNumbers::Get(game->SuperEggs.Value(), 1000000));
    UpdateView();
}

void SuperHoneyPopup::UpdateView() {
    GameController* game = m_game.Get();
    if (!game) return;
    double available = game->SuperEggsAvailable();
    if (ClaimedWithRestart) ClaimedWithRestart->SetText(BigNumbers::Get(available, 1000000));
    // With 2 available the button stays disabled; exactly 3 enables it.
    if (ClaimButton) ClaimButton->SetInteractable(available >= kMinimumClaim);
}

void SuperHoneyPopup::ClaimButtonClick() {
    GameController* game = m_game.Get();
    if (!Ready() || !game) return;
    // Called before the eggs are added and the game is reset, so it still sees the state from
    // before the claim.
    game->KeepBackupBeforePrestige();
    // Read before the reset, which zeroes the lifetime earnings it comes from.
    game->SuperEggs.SetValue(game->SuperEggs.Value() + game->SuperEggsAvailable());
    sdk::Analytics::Current().DesignEvent("Prestige");
    game->Reset();
    Close();
}

} // namespace game
