// Sells the levels of one floor: its stage and level, what the next level adds and its
// price. While open the upgrade button follows the balance; it closes at the top level.
#pragma once

#include "engine/reactive/Subscription.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "game/ui/UIPopup.h"

namespace game {

class GameController;

class Floor;

class UpgradeFloorPopup : public engine::Behaviour<UpgradeFloorPopup, UIPopup> {
public:
    // The floor shown; set by the floor manager before Open().
    engine::Ref<Floor> CurrentFloor;
    engine::Ref<engine::Text> Title;
    engine::Ref<engine::Button> UpgradeButton;
    engine::Ref<engine::Text> UpgradePrice;
    engine::Ref<engine::Text> CurrentLevelCells;
    engine::Ref<engine::Text> NextLevelCells;
    engine::Ref<engine::Text> CurrentLevelSpeed;
    engine::Ref<engine::Text> NextLevelSpeed;
    engine::Ref<engine::Text> CurrentLevelProduction;
    engine::Ref<engine::Text> NextLevelProduction;

    void OnOpen() override;
    void OnClose() override;

    // Out of line: Floor is only declared here.
    void Remap(const engine::CloneMap& map) override;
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
