/*
 * The pointer events set and clear the held flag, and the per-frame update turns the held time
 * into clicks through two timers that a pointer up resets.
 */
#include "game/ui/AutoClickOnHold.h"

#include "engine/input/PointerEvents.h"
#include "engine/log/Log.h"
#include "engine/loop/Engine.h"

namespace game {

void AutoClickOnHold::Start() {
    m_btn = GetComponent<engine::Button>();
    if (!m_btn) {
        engine::Log::Error("Require button!");
        return;
    }
    engine::PointerEvents& events = engine::PointerEvents::On(m_btn->GetGameObject());
    Subscriptions() +=
        events.PointerDown.Subscribe([this](const engine::PointerEventData&) { m_down = true; });
    Subscriptions() += events.PointerUp.Subscribe([this](const engine::PointerEventData&) {
        m_holdTimeout = 0;
        m_repeatTimeout = 0;
        m_down = false;
    });
}

void AutoClickOnHold::Update() {
    if (!m_down) return;
    const float dt = GetEngine().GetTime().UnscaledDeltaTime();
    m_holdTimeout += dt;
    if (m_holdTimeout < 1.0f) return;
    // Starts counting in the frame that reaches one second. Zeroing it after a click drops the
    // excess, so a 0.2 s frame gives one click, not four.
    m_repeatTimeout += dt;
    if (m_repeatTimeout > 0.05f) {
        if (engine::Button* button = m_btn.Get(); button && button->Interactable()) button->Click();
        m_repeatTimeout = 0;
    }
}

} // namespace game
