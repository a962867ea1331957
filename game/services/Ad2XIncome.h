// The double-income boost: a rewarded video buys five minutes of doubled sales
// income, counted down on real time on the boost button ("BOOST!" while idle).
#pragma once

#include "engine/scene/Component.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"

#include <limits>
#include <string>

namespace game {

class Ad2XIncome : public engine::Behaviour<Ad2XIncome> {
public:
    static constexpr double kBoostSeconds = 300;

    engine::Ref<engine::Button> Button;
    engine::Ref<engine::Text> Text;
    double BoostTimeLeft = 0;

    // True while a boost runs.
    static bool IsDoubleIncome();
    static void ResetStatics();
    // The caption for a remaining time: "mm:ss", or "BOOST!" when none remains.
    static std::string CaptionFor(double secondsLeft);

    void Remap(const engine::CloneMap& map) override { map(Button, Text); }
    void Awake() override;
    void Update() override;

private:
    void OnButtonClick();
    void OnVideoRewarded();
    void OnVideoRewardOpened();
    void UpdateButtonText();
    void SetButtonShown(bool shown);
    bool ButtonShown() const;

    // The whole second the caption shows (-1: "BOOST!"): the countdown runs every frame,
    // its caption changes once a second, and is formatted only then.
    long long m_captionSecond = std::numeric_limits<long long>::min();
};

} // namespace game
