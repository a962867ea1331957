#include "game/ui/LevelUpPopup.h"

#include "game/core/BigNumbers.h"
#include "game/core/GameController.h"
#include "game/selling/PlayerLevel.h"
#include "game/services/AdController.h"
#include "sdk/analytics/Analytics.h"

namespace game {

namespace {
// Single collects reaching these levels are followed by an interstitial.
bool ShowsInterstitialAt(int32_t level) {
    return (level >= 6 && level <= 19 && level % 2 == 0) || level >= 21;
}
} // namespace

bool LevelUpPopup::ResolveNeeds() {
    m_game = GameController::Instance();
    m_level = PlayerLevel::Instance();
    if (!m_game) return Missing("LevelUpPopup", "GameController");
    if (!m_level) return Missing("LevelUpPopup", "PlayerLevel");
    return true;
}

void LevelUpPopup::Awake() {
    if (!Ready()) return;
    if (LevelupButton)
        Subscriptions() += LevelupButton->OnClick.Subscribe([this] { OnLevelUpButtonClick(); });
    if (LevelupButton2X)
        Subscriptions() += LevelupButton2X->OnClick.Subscribe([this] { OnLevelUp2XButtonClick(); });
    // The notified value is not used: the controller is asked anew each time.
    Subscriptions() += AdController::RewardVideoAvailable().Subscribe([this](bool) { UpdateDoubleButton(); });
}

void LevelUpPopup::UpdateDoubleButton() {
    AdController* ads = AdController::Instance();
    if (LevelupButton2X) LevelupButton2X->SetInteractable(ads && ads->IsRewardedVideoLoaded());
}

void LevelUpPopup::OnOpen() {
    PlayerLevel* level = m_level.Get();
    if (!level) return;
    std::string reward = BigNumbers::Get(level->GetLevelUpReward(), 1000000);
    if (LevelUpRewardText) LevelUpRewardText->SetText("$" + reward);
    // The single reward, in a "2 x" frame: the label does not show the doubled amount.
    if (LevelUpRewardText2X) LevelUpRewardText2X->SetText("2 x $" + reward);
    UpdateDoubleButton();
}

void LevelUpPopup::OnLevelUpButtonClick() {
    GameController* game = m_game.Get();
    PlayerLevel* level = m_level.Get();
    if (!Ready() || !game || !level) return;
    // The reward of the level before the level-up.
    game->SetMoneyAmount(game->MoneyAmount() + level->GetLevelUpReward());
    level->DoLevelup();
    game->SaveSoon();
    int32_t reached = level->CurrentLevel;
    if (ShowsInterstitialAt(reached))
        if (AdController* ads = AdController::Instance()) ads->ShowInterstitial();
    sdk::Analytics::Current().DesignEvent("LevelUp:1xCollected", static_cast<float>(reached));
    Close();
}

void LevelUpPopup::OnLevelUp2XButtonClick() {
    AdController* ads = AdController::Instance();
    if (!ads || !Ready()) return;
    engine::Ref<LevelUpPopup> self(this);
    ads->ShowRewardBasedVideo([self] {
        if (self) self->DoubleReward();
    });
}

void LevelUpPopup::DoubleReward() {
    GameController* game = m_game.Get();
    PlayerLevel* level = m_level.Get();
    if (!Ready() || !game || !level) return;
    double reward = level->GetLevelUpReward();
    game->SetMoneyAmount(game->MoneyAmount() + (reward + reward));
    level->DoLevelup();
    game->SaveSoon();
    sdk::Analytics::Current().DesignEvent("LevelUp:2xCollected", static_cast<float>(level->CurrentLevel));
    Close();
}

void LevelUpPopup::OnApplicationFocus(bool focused) {
    // Coming back to the app while the popup is shown dismisses it; nothing is paid and the
    // level-up stays due.
    if (focused) Close();
}

} // namespace game
