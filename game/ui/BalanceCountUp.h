// The balance label counts up to a higher balance within kSeconds instead of jumping,
// and ends on exactly the text the balance view writes. Display only: the balance
// itself changes at once, and a lower balance (a purchase) shows at once.
#pragma once
// Private to game: only its own files include this header.

#include "engine/scene/Component.h"
#include "engine/ui/Graphic.h"

namespace game {

class GameController;
class MoneyView;

class BalanceCountUp : public engine::Behaviour<BalanceCountUp> {
public:
    static constexpr float kSeconds = 0.3f;

    void Start() override;
    void LateUpdate() override;

    bool Counting() const { return m_time < kSeconds; }

private:
    void OnBalance(double balance);

    engine::Ref<GameController> m_gameController;
    engine::Ref<MoneyView> m_view;
    engine::Ref<engine::Text> m_text;
    double m_from = 0;
    double m_to = 0;
    double m_shown = 0;
    float m_time = kSeconds; // at rest
};

} // namespace game
