#include "game/ui/LevelProgressText.h"

#include "engine/scene/CloneMap.h"
#include "game/core/BigNumbers.h"
#include "game/selling/PlayerLevel.h"

#include <cmath>

namespace game {

std::string LevelProgressText::Caption(double sold, double needed) {
    // Whole eggs: the sold total holds fractions of an egg, which mean nothing to the player.
    // Past the last reachable level the threshold is no longer a number: the sold total stands alone.
    if (!std::isfinite(sold)) return {};
    if (!std::isfinite(needed)) return BigNumbers::Get(std::floor(sold), 1000000);
    return BigNumbers::Get(std::floor(sold), 1000000) + " / " + BigNumbers::Get(std::ceil(needed), 1000000);
}

void LevelProgressText::Update() {
    PlayerLevel* level = PlayerLevel::Instance();
    engine::Text* text = Text.Get();
    if (!level || !text) return;
    const double sold = level->TotalSoldAmount;
    const double needed = level->GetAmountForLevel(level->CurrentLevel + 1);
    if (sold == m_sold && needed == m_needed) return;
    m_sold = sold;
    m_needed = needed;
    text->SetText(Caption(sold, needed));
}

} // namespace game
