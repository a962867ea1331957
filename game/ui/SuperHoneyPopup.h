// The prestige popup: shows the super eggs owned and those a restart grants now, and
// from 3 claimable on restarts the game in exchange for them.
#pragma once

#include "engine/scene/CloneMap.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "game/ui/UIPopup.h"

namespace game {

class GameController;

class SuperHoneyPopup : public engine::Behaviour<SuperHoneyPopup, UIPopup> {
public:
    engine::Ref<engine::Text> TotalAmount;
    engine::Ref<engine::Text> ClaimedWithRestart;
    engine::Ref<engine::Button> ClaimButton;

    void OnOpen() override;

    void Remap(const engine::CloneMap& map) override { map(TotalAmount, ClaimedWithRestart, ClaimButton); }
    void Awake() override;

protected:
    bool ResolveNeeds() override;

private:
    void ClaimButtonClick();
    void UpdateView();
    void MoneyAmountChanged(double);

    engine::Ref<GameController> m_game;
};

} // namespace game
