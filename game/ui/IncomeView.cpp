/*
 * Turns each sale into a floating money label. OnSoldEggs multiplies the eggs sold by the current
 * price, and CreateText takes the first hidden label of the pool or clones the template, then
 * shows, places and fills it. A label becomes free again once its object is inactive, which this
 * class leaves to others.
 */
#include "game/ui/IncomeView.h"

#include "engine/log/Log.h"
#include "engine/loop/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "game/core/BigNumbers.h"
#include "game/core/GameController.h"
#include "game/selling/Depot.h"
#include "game/services/Ad2XIncome.h"

namespace game {

namespace {
double PricePerOneEgg() {
    Depot* depot = Depot::Instance();
    // Without a depot an egg counts as 1, so the label shows the number of eggs.
    return depot ? depot->GetPricePerOneEgg() : 1.0;
}
} // namespace

void IncomeView::Awake() {
    // The controller is looked up only here: if there is none yet, this view never hears of a
    // sale.
    if (GameController* gc = GameController::Instance())
        Subscriptions() += gc->OnEggsSold.Subscribe([this](double amount) { OnSoldEggs(amount); });
}

// 10 eggs at a price of 3 give a white label of 30 and, with double income, a gold one of 30 as
// well, not 60.
void IncomeView::OnSoldEggs(double Amount) {
    CreateText(PricePerOneEgg() * Amount, kWhite);
    // Each label shows the single-rate amount; together they show the doubled credit.
    if (Ad2XIncome::IsDoubleIncome()) CreateText(PricePerOneEgg() * Amount, kGold);
}

void IncomeView::CreateText(double amount, engine::Color color) {
    engine::TextMesh* label = nullptr;
    for (const auto& ref : m_pool)
        if (engine::TextMesh* t = ref.Get(); t && !t->GetGameObject().ActiveSelf()) {
            label = t;
            break;
        }
    if (!label) {
        // Reached only when no pooled label is hidden; without a template the sale then goes
        // unshown.
        if (!CrateIncomeTextTemplate) return;
        label = &GetScene().Instantiate(*CrateIncomeTextTemplate, &GetTransform());
        m_pool.emplace_back(label);
    }
    // Showing restarts the label's animation; its moves are relative, so it rises from here.
    label->GetGameObject().SetActive(true);
    engine::Random& random = GetEngine().GetRandom();
    const float x = random.Range(-1.0f, 0.0f);
    const float z = random.Range(0.0f, 1.0f);
    label->GetTransform().SetLocalPosition({x, 0, z});
    label->SetText(engine::Format("+${0}", BigNumbers::Get(amount, 1000000)));
    label->SetColor(color);
}

} // namespace game
