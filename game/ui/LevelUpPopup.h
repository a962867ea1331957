// The level-up reward popup: collect the reward once, or twice over after a rewarded
// video; either way the player level rises and the popup closes. Some single collects
// are followed by an interstitial. Regaining focus while it is shown closes it unpaid.
#pragma once

#include "engine/scene/CloneMap.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "game/ui/UIPopup.h"

namespace game {

class GameController;
class PlayerLevel;

class LevelUpPopup : public engine::Behaviour<LevelUpPopup, UIPopup> {
public:
    engine::Ref<engine::Button> LevelupButton;
    engine::Ref<engine::Text> LevelUpRewardText;
    engine::Ref<engine::Button> LevelupButton2X;
    engine::Ref<engine::Text> LevelUpRewardText2X;

    // The rewarded video's callback: pays twice the reward of the current level.
    void DoubleReward();

    void OnOpen() override;
    void OnClose() override {}

    void Remap(const engine::CloneMap& map) override {
        map(LevelupButton, LevelUpRewardText, LevelupButton2X, LevelUpRewardText2X);
    }
    void Awake() override;
    void OnApplicationFocus(bool focused) override;

protected:
    bool ResolveNeeds() override;

private:
    void OnLevelUpButtonClick();
    void OnLevelUp2XButtonClick();
    void UpdateDoubleButton();

    engine::Ref<GameController> m_game;
    engine::Ref<PlayerLevel> m_level;
};

} // namespace game
