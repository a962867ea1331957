// Offers the money earned while the game was away: a plain claim, or a double claim
// after a rewarded video. Shows the amount and a crate filled by the time away.
#pragma once

#include "engine/scene/CloneMap.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "game/ui/CrateFill.h"
#include "game/ui/UIPopup.h"

namespace game {

class GameController;

class OfflineIncomePopup : public engine::Behaviour<OfflineIncomePopup, UIPopup> {
public:
    // Money granted by a plain claim; written by the game controller before Open().
    double IncomeAmount = 0;
    engine::Ref<engine::Button> ClaimButton;
    engine::Ref<engine::Button> DoubleCollectButton;
    engine::Ref<engine::Text> AmountText;
    engine::Ref<game::CrateFill> CrateFill;

    // The time away as a fraction of the one-day maximum (0..1).
    void SetCrateFill(float fill);

    void OnOpen() override;
    void OnClose() override {}

    void Remap(const engine::CloneMap& map) override {
        map(ClaimButton, DoubleCollectButton, AmountText, CrateFill);
    }
    void Awake() override;

protected:
    bool ResolveNeeds() override;

private:
    void ClaimButtonClick();
    void DoubleCollectButtonClick();
    void DoubleClaim();
    void UpdateDoubleButton();

    engine::Ref<GameController> m_game;
};

} // namespace game
