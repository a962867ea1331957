#include "game/ui/FloorRateHint.h"

#include "engine/scene/CloneMap.h"
#include "game/core/BigNumbers.h"
#include "game/production/Floor.h"
#include "game/selling/Depot.h"

namespace game {

std::string FloorRateHint::Caption(double eggsPerSecond, double pricePerEgg) {
    if (!(eggsPerSecond > 0) || eggsPerSecond >= 1) return {};
    const double money = eggsPerSecond * pricePerEgg;
    // Two decimals (minimum 0 sends every amount below 1000 to the decimal form).
    const std::string figure = BigNumbers::Get(money, 0);
    return (figure == "0" ? std::string("< $0.01") : "$" + figure) + " / s";
}

void FloorRateHint::Awake() {
    // The hint sits on the floor object itself or on one of its children.
    for (engine::Transform* t = &GetTransform(); t && !m_floor; t = t->Parent())
        m_floor = t->GetGameObject().GetComponent<Floor>();
}

void FloorRateHint::Update() {
    Floor* floor = m_floor.Get();
    engine::TextMesh* text = Text.Get();
    if (!floor || !text) return;
    const double eggs = floor->CalculateHoneyPerSecond();
    Depot* depot = m_depot.Get();
    if (!depot) m_depot = depot = Depot::Instance();
    const double price = depot ? depot->GetPricePerOneEgg() : 1.0;
    if (eggs == m_eggs && price == m_price) return;
    m_eggs = eggs;
    m_price = price;
    const std::string caption = Caption(eggs, price);
    if (text->Text() != caption) text->SetText(caption);
}

} // namespace game
