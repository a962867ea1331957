// The settings popup behind the gear: sound, music, battery saver, number notation, text
// size and reduced motion (each button shows its state and flips or steps it), the game's version, and a second page
// with the player's statistics. Opens on the options page.
#pragma once
// Private to game: only its own files include this header.

#include "engine/scene/CloneMap.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "game/ui/UIPopup.h"

namespace game {

class SettingsPopup : public engine::Behaviour<SettingsPopup, UIPopup> {
public:
    engine::Ref<engine::Button> SoundButton, MusicButton, BatteryButton, NotationButton;
    engine::Ref<engine::Text> SoundText, MusicText, BatteryText, NotationText;
    engine::Ref<engine::Button> TextSizeButton, MotionButton;
    engine::Ref<engine::Text> TextSizeText, MotionText;
    engine::Ref<engine::Button> OptionsTab, StatsTab;
    engine::Ref<engine::GameObject> OptionsPage, StatsPage;
    engine::Ref<engine::Text> PlayTimeText, EggsProducedText, EggsSoldText, EarningsText, PrestigesText,
        BestIncomeText;

    void Remap(const engine::CloneMap& map) override;
    void Awake() override;
    void OnOpen() override;
    void Update() override;

    void ShowStats(bool stats);

private:
    void UpdateOptions();
    void UpdateStats();
    float m_sinceStats = 0;
};

} // namespace game
