/*
 * Swells the object's rectangle after a click by restarting a timer that Update then runs out.
 */
#include "game/ui/PulseOnClick.h"

#include "engine/loop/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "game/core/GameOptions.h"

#include <cmath>
#include <numbers>

namespace game {

void PulseOnClick::Awake() {
    auto* rect = GetComponent<engine::RectTransform>();
    auto* button = GetComponent<engine::Button>();
    if (!rect || !button) return;
    m_size = rect->sizeDelta;
    Subscriptions() += button->OnClick.Subscribe([this] {
        if (!GameOptions::MotionReduced()) m_time = 0;
    });
}

void PulseOnClick::Update() {
    if (m_time >= kSeconds) return;
    auto* rect = GetComponent<engine::RectTransform>();
    if (!rect) return;
    m_time += GetEngine().GetTime().UnscaledDeltaTime();
    // Half a sine wave: at 0.1 s of 0.2 the factor peaks at 1.1. The last step uses exactly 0,
    // which puts back the size read in Awake.
    const float swell = m_time >= kSeconds ? 0 : 0.1f * std::sin(std::numbers::pi_v<float> * m_time / kSeconds);
    rect->sizeDelta = m_size * (1 + swell);
}

} // namespace game
