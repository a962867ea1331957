// The game's answers in sound: a purchase (the balance goes down), a sale at the market,
// a level reached, a new floor, a reward collected, a video's reward and a tap on the
// ground. Listens to the game's events; plays through the pooled sound manager, so a
// sound that is still ringing is not restarted by a burst of the same event.
#pragma once
// Private to game: only its own files include this header.

#include "engine/scene/Component.h"
#include "engine/ui/Button.h"

#include <cstddef>
#include <vector>

namespace game {

class FeedbackSounds : public engine::Behaviour<FeedbackSounds> {
public:
    // Buttons whose click collects a reward (the level-up and offline popups' plain claims).
    std::vector<engine::Ref<engine::Button>> RewardButtons;
    // The ground that takes the player's taps.
    engine::Ref<engine::GameObject> Ground;

    void Remap(const engine::CloneMap& map) override;
    void Start() override;
    void Update() override;

private:
    void OnMoneyAmountChanged(double balance);

    double m_balance = 0;
    bool m_balanceKnown = false;
    size_t m_floors = 0;
};

} // namespace game
