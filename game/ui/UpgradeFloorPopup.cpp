/*
 * Fills the popup that sells one floor's next level and keeps its button in step with the balance.
 * Opening writes the labels and subscribes to balance changes; each change then re-tests only the
 * button, while a click upgrades the floor and either rewrites the labels or closes. CurrentFloor
 * has to be set before opening, since without it the labels keep their old text.
 */
#include "game/ui/UpgradeFloorPopup.h"

#include "engine/scene/CloneMap.h"
#include "game/core/BigNumbers.h"
#include "game/core/GameController.h"
#include "game/production/Floor.h"

#include <string>

namespace game {

namespace {
std::string Money(double value) {
    return "$" + BigNumbers::Get(value, 1000000);
}
} // namespace

void UpgradeFloorPopup::Remap(const engine::CloneMap& map) {
    // m_game is not in the list because ResolveNeeds() fetches it from GameController::Instance().
    map(CurrentFloor, Title, UpgradeButton, UpgradePrice, CurrentLevelCells, NextLevelCells,
        CurrentLevelSpeed, NextLevelSpeed, CurrentLevelProduction, NextLevelProduction);
}

bool UpgradeFloorPopup::ResolveNeeds() {
    m_game = GameController::Instance();
    return m_game ? true : Missing("UpgradeFloorPopup", "GameController");
}

void UpgradeFloorPopup::Awake() {
    if (UpgradeButton) Subscriptions() += UpgradeButton->OnClick.Subscribe([this] { UpgradeClick(); });
}

void UpgradeFloorPopup::OnOpen() {
    UpdateView();
    UpdateButtonInteractable();
    if (GameController* game = m_game.Get())
        m_moneyChanged = game->MoneyAmountChanged.Subscribe([this](double v) { MoneyAmountChanged(v); });
}

void UpgradeFloorPopup::OnClose() {
    m_moneyChanged.Dispose();
}

void UpgradeFloorPopup::MoneyAmountChanged(double) {
    UpdateButtonInteractable();
}

void UpgradeFloorPopup::UpdateView() {
    Floor* f = CurrentFloor.Get();
    if (!f) return;
    const int32_t level = f->Level;
    if (Title) Title->SetText("Stage " + std::to_string(f->Stage) + " - Level " + std::to_string(level));
    if (UpgradePrice) UpgradePrice->SetText(Money(f->GetLevelUpgradePrice(level)));
    // The next level is shown as a gain: 5 now and 7 after reads 5 and +2.
    const int32_t cells = f->GetChickensAmountForLevel(level);
    if (CurrentLevelCells) CurrentLevelCells->SetText(std::to_string(cells));
    if (NextLevelCells)
        NextLevelCells->SetText("+" + std::to_string(f->GetChickensAmountForLevel(level + 1) - cells));
    // Level 1 stands for 100%, so level 11 shows 110%.
    if (CurrentLevelSpeed) CurrentLevelSpeed->SetText(std::to_string(level + 99) + "%");
    if (NextLevelSpeed) NextLevelSpeed->SetText("+1%");
    const double perOne = f->GetAmountPerOne();
    if (CurrentLevelProduction) CurrentLevelProduction->SetText(BigNumbers::Get(perOne, 1000000));
    if (NextLevelProduction)
        NextLevelProduction->SetText("+" + BigNumbers::Get(f->GetAmountPerOne(level + 1) - perOne, 1000000));
    UpdateButtonInteractable();
}

void UpgradeFloorPopup::UpdateButtonInteractable() {
    Floor* f = CurrentFloor.Get();
    GameController* game = m_game.Get();
    if (!f || !UpgradeButton || !game) return;
    // Strictly less: Floor::Upgrade() does not test the balance itself.
    UpgradeButton->SetInteractable(f->GetLevelUpgradePrice(f->Level) <
                                   game->MoneyAmount());
}

void UpgradeFloorPopup::UpgradeClick() {
    Floor* f = CurrentFloor.Get();
    if (!Ready() || !f) return;
    f->Upgrade();
    // Tested after the upgrade: at the top level there is no next level to show, so the popup
    // closes instead of refreshing.
    if (f->IsMaxLevel())
        Close();
    else
        UpdateView();
}

} // namespace game
