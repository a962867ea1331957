// A collected reward flies to the balance: a handful of coins leave the button that
// collected it (or the middle of the screen for a video's reward) one after another and
// land on the balance's coin within about a second.
#pragma once
// Private to game: only its own files include this header.

#include "engine/math/Vector.h"
#include "engine/scene/Component.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"

#include <array>
#include <vector>

namespace game {

class CoinFlight : public engine::Behaviour<CoinFlight> {
public:
    static constexpr int kCoins = 8;
    static constexpr float kFlightSeconds = 0.6f;
    static constexpr float kStagger = 0.05f;

    std::array<engine::Ref<engine::RectTransform>, kCoins> Coins; // children of the canvas, anchored bottom left
    engine::Ref<engine::RectTransform> Target;                   // the balance's coin
    std::vector<engine::Ref<engine::Button>> Sources;            // reward buttons the coins leave from

    void Remap(const engine::CloneMap& map) override;
    void Start() override;
    void Update() override;

    void Launch(engine::Vec2 from);
    bool Flying() const { return m_time < kFlightSeconds + kStagger * kCoins; }

private:
    engine::Vec2 m_from;
    float m_time = 1e9f; // not flying
};

} // namespace game
