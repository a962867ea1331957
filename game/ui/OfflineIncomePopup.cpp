/*
 * Adds IncomeAmount to the balance, once from the claim button or twice over from the rewarded
 * video's callback; either way it then asks for a save, logs an event and closes. Awake connects
 * the buttons and the ad notification only if Ready() holds, and each payment checks it again.
 */
#include "game/ui/OfflineIncomePopup.h"

#include "game/core/BigNumbers.h"
#include "game/core/GameController.h"
#include "game/services/AdController.h"
#include "sdk/analytics/Analytics.h"

namespace game {

bool OfflineIncomePopup::ResolveNeeds() {
    m_game = GameController::Instance();
    return m_game ? true : Missing("OfflineIncomePopup", "GameController");
}

void OfflineIncomePopup::Awake() {
    if (!Ready()) return;
    if (ClaimButton) Subscriptions() += ClaimButton->OnClick.Subscribe([this] { ClaimButtonClick(); });
    if (DoubleCollectButton)
        Subscriptions() += DoubleCollectButton->OnClick.Subscribe([this] { DoubleCollectButtonClick(); });
    // The notified value is not used: the controller is asked anew each time.
    Subscriptions() += AdController::RewardVideoAvailable().Subscribe([this](bool) { UpdateDoubleButton(); });
}

void OfflineIncomePopup::UpdateDoubleButton() {
    AdController* ads = AdController::Instance();
    // Without an ad controller the double button is disabled too.
    if (DoubleCollectButton) DoubleCollectButton->SetInteractable(ads && ads->IsRewardedVideoLoaded());
}

void OfflineIncomePopup::SetCrateFill(float fill) {
    if (CrateFill) CrateFill->SetFill(fill);
}

void OfflineIncomePopup::OnOpen() {
    // IncomeAmount must be set by now: the label is written only here, while a payment reads the
    // field afresh.
    if (AmountText) AmountText->SetText("$" + BigNumbers::Get(IncomeAmount, 1000000));
    UpdateDoubleButton();
}

void OfflineIncomePopup::ClaimButtonClick() {
    GameController* game = m_game.Get();
    if (!Ready() || !game) return;
    game->SetMoneyAmount(IncomeAmount + game->MoneyAmount());
    // Requested after the balance is set, so that the save includes the payment.
    game->SaveSoon();
    sdk::Analytics::Current().DesignEvent("OfflineIncome:1xCollected");
    Close();
}

void OfflineIncomePopup::DoubleCollectButtonClick() {
    AdController* ads = AdController::Instance();
    if (!ads || !Ready()) return;
    // The callback runs later, when the popup may be gone; the reference lets it test for that,
    // and then nothing is paid.
    engine::Ref<OfflineIncomePopup> self(this);
    // Paid only when the video grants its reward; an abandoned video pays nothing.
    ads->ShowRewardBasedVideo([self] {
        if (self) self->DoubleClaim();
    });
}

void OfflineIncomePopup::DoubleClaim() {
    GameController* game = m_game.Get();
    if (!Ready() || !game) return;
    // The video's claim replaces the plain one: a balance of 100 and an income of 50 give 200.
    game->SetMoneyAmount(game->MoneyAmount() + IncomeAmount * 2);
    game->SaveSoon();
    sdk::Analytics::Current().DesignEvent("OfflineIncome:2xCollected");
    Close();
}

} // namespace game
