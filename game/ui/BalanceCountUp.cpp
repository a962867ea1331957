#include "game/ui/BalanceCountUp.h"

#include "engine/loop/Engine.h"
#include "game/core/GameOptions.h"
#include "game/core/GameController.h"
#include "game/ui/MoneyView.h"

#include <cmath>

namespace game {

void BalanceCountUp::Start() {
    m_gameController = GameController::Instance();
    m_view = GetComponent<MoneyView>();
    m_text = GetComponent<engine::Text>();
    GameController* gc = m_gameController.Get();
    if (!gc || !m_view || !m_text) return;
    m_shown = m_to = gc->MoneyAmount();
    // Subscribed after the view: the view has written the real text when this runs.
    Subscriptions() += gc->MoneyAmountChanged.Subscribe([this](double v) { OnBalance(v); });
}

void BalanceCountUp::OnBalance(double balance) {
    if (!(balance > m_shown) || !std::isfinite(balance - m_shown) || GameOptions::MotionReduced()) {
        m_shown = m_to = balance; // down, too far to count or kept still: the view's text stands
        m_time = kSeconds;
        return;
    }
    m_from = m_shown;
    m_to = balance;
    m_time = 0;
    if (engine::Text* text = m_text.Get()) text->SetText(MoneyView::BalanceText(m_from));
}

void BalanceCountUp::LateUpdate() {
    if (m_time >= kSeconds) return;
    m_time += GetEngine().GetTime().UnscaledDeltaTime();
    engine::Text* text = m_text.Get();
    if (!text) return;
    if (m_time >= kSeconds) {
        m_shown = m_to;
        if (MoneyView* view = m_view.Get()) view->UpdateText(); // the exact text of the balance
        return;
    }
    const double u = m_time / kSeconds;
    m_shown = m_from + (m_to - m_from) * (1 - (1 - u) * (1 - u)); // out-quad: quick, then settling
    const std::string s = MoneyView::BalanceText(m_shown);
    if (s != text->GetText()) text->SetText(s);
}

} // namespace game
