#include "game/ui/UpgradePipePopup.h"

#include "engine/app/Locale.h"
#include "game/core/BigNumbers.h"
#include "game/core/GameController.h"
#include "game/selling/Depot.h"

#include <cstdio>
#include <string>

namespace game {

namespace {
std::string Money(double value) {
    return "$" + BigNumbers::Get(value, 1000000);
}

// The general numeric form of a double: at most 15 significant digits, no trailing zeros,
// exponent form only for very large or very small values (1.03 -> "1.03", 1e20 -> "1E+20").
std::string General(double value) {
    char buffer[40];
    int n = std::snprintf(buffer, sizeof buffer, "%.15G", value);
    std::string text(buffer, n > 0 ? static_cast<size_t>(n) : 0);
    const char separator = engine::CurrentLocale().decimalSeparator;
    for (char& c : text)
        if (c == '.') c = separator;
    if (text == "-0") text = "0";
    return text;
}
} // namespace

bool UpgradePipePopup::ResolveNeeds() {
    m_game = GameController::Instance();
    return m_game ? true : Missing("UpgradePipePopup", "GameController");
}

void UpgradePipePopup::Awake() {
    if (UpgradeButton) Subscriptions() += UpgradeButton->OnClick.Subscribe([this] { UpgradeClick(); });
}

void UpgradePipePopup::OnOpen() {
    UpdateView();
    UpdateButtonInteractable();
    if (GameController* game = m_game.Get())
        m_moneyChanged = game->MoneyAmountChanged.Subscribe([this](double v) { MoneyAmountChanged(v); });
}

void UpgradePipePopup::OnClose() {
    m_moneyChanged.Dispose();
}

void UpgradePipePopup::MoneyAmountChanged(double) {
    UpdateButtonInteractable();
}

void UpgradePipePopup::UpdateView() {
    Depot* d = Depot::Instance();
    if (!d) return;
    const int32_t level = d->Level;
    if (Title) Title->SetText("Level " + std::to_string(level + 1));
    if (UpgradePrice) UpgradePrice->SetText(Money(d->GetNextLevelUpgradePrice(level)));
    if (CurrentLevelIncome) CurrentLevelIncome->SetText("$" + General(d->GetPricePerOneEgg()));
    if (CurrentLevelSpeed) CurrentLevelSpeed->SetText(std::to_string(level + 100) + "%");
    if (NextLevelSpeed) NextLevelSpeed->SetText("+1%");
    if (CurrentLevelCapacity) CurrentLevelCapacity->SetText(BigNumbers::Get(d->GetCapacity(), 1000000));
    // At the top level there is no next one (its capacity would not be a finite number).
    const bool top = level >= Depot::kMaxLevel;
    if (NextLevelCapacity)
        NextLevelCapacity->SetText(
            top ? std::string("+0") : "+" + BigNumbers::Get(d->GetCapacity(level + 1) - d->GetCapacity(level), 1000000));
    if (NextLevelSpeed && top) NextLevelSpeed->SetText("+0%");
    UpdateButtonInteractable();
}

void UpgradePipePopup::UpdateButtonInteractable() {
    Depot* d = Depot::Instance();
    GameController* game = m_game.Get();
    if (!d || !UpgradeButton || !game) return;
    // A balance equal to the price is enough; Depot::Upgrade() tests it again itself.
    UpgradeButton->SetInteractable(d->Level < Depot::kMaxLevel &&
                                   d->GetNextLevelUpgradePrice(d->Level) <= game->MoneyAmount());
}

void UpgradePipePopup::UpgradeClick() {
    Depot* d = Depot::Instance();
    if (!Ready() || !d) return;
    d->Upgrade();
    UpdateView();
}

} // namespace game
