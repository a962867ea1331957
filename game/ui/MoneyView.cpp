/*
 * Writes the label once in Start and again on each change of the balance. Both ways go through
 * UpdateText, which reads the balance from the controller.
 */
#include "game/ui/MoneyView.h"

#include "engine/log/Log.h"
#include "game/core/BigNumbers.h"
#include "game/core/GameController.h"

namespace game {

void MoneyView::Start() {
    m_gameController = GameController::Instance();
    if (GameController* gc = m_gameController.Get())
        Subscriptions() += gc->MoneyAmountChanged.Subscribe([this](double v) { MoneyAmountChanged(v); });
    m_text = GetComponent<engine::Text>();
    UpdateText();
}

// The event's value is ignored, so the label has a single source for its figure.
void MoneyView::MoneyAmountChanged(double) {
    UpdateText();
}

std::string MoneyView::BalanceText(double balance) {
    return engine::Format("${0}", BigNumbers::Get(balance, 1000000));
}

void MoneyView::UpdateText() {
    GameController* gc = m_gameController.Get();
    engine::Text* text = m_text.Get();
    // Without a controller or a label component the text stays as it was.
    if (!gc || !text) return;
    const std::string s = BalanceText(gc->MoneyAmount());
    // Unchanged text causes no re-layout.
    if (s != text->GetText()) text->SetText(s);
}

} // namespace game
