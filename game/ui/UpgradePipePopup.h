// Sells the depot's levels: level, income per egg, truck rate and capacity and the
// price of the next level. While open the upgrade button follows the balance.
#pragma once

#include "engine/reactive/Subscription.h"
#include "engine/scene/CloneMap.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "game/ui/UIPopup.h"

namespace game {

class GameController;

class UpgradePipePopup : public engine::Behaviour<UpgradePipePopup, UIPopup> {
public:
    engine::Ref<engine::Text> Title;
    engine::Ref<engine::Button> UpgradeButton;
    engine::Ref<engine::Text> UpgradePrice;
    engine::Ref<engine::Text> CurrentLevelIncome;
    engine::Ref<engine::Text> CurrentLevelSpeed;
    engine::Ref<engine::Text> NextLevelSpeed;
    engine::Ref<engine::Text> CurrentLevelCapacity;
    engine::Ref<engine::Text> NextLevelCapacity;

    void OnOpen() override;
    void OnClose() override;

    void Remap(const engine::CloneMap& map) override {
        map(Title, UpgradeButton, UpgradePrice, CurrentLevelIncome, CurrentLevelSpeed, NextLevelSpeed,
            CurrentLevelCapacity, NextLevelCapacity);
    }
    void Awake() override;

protected:
    bool ResolveNeeds() override;

private:
    void UpdateView();
    void UpdateButtonInteractable();
    void UpgradeClick();
    void MoneyAmountChanged(double);

    // Held from OnOpen() to OnClose().
    engine::Subscription m_moneyChanged;
    engine::Ref<GameController> m_game;
};

} // namespace game
