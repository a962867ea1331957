// The balance label: "${0}" with the short form of the balance, rewritten only when
// the text changes.
#pragma once

#include "engine/scene/Component.h"
#include "engine/ui/Graphic.h"

#include <string>

namespace game {

class GameController;

class MoneyView : public engine::Behaviour<MoneyView> {
public:
    void UpdateText();
    void MoneyAmountChanged(double);
    // The label's text for a balance.
    static std::string BalanceText(double balance);

    void Start() override;

private:
    engine::Ref<GameController> m_gameController;
    engine::Ref<engine::Text> m_text;
};

} // namespace game
