/*
 * Polls the boost each frame and switches the badge and the caption only when their active state
 * differs from the wanted one.
 */
#include "game/ui/BoostBadge.h"

#include "engine/scene/CloneMap.h"
#include "engine/scene/GameObject.h"
#include "game/services/Ad2XIncome.h"

namespace game {

void BoostBadge::Remap(const engine::CloneMap& map) {
    map(Badge, Caption, Button);
}

void BoostBadge::Update() {
    const bool running = Ad2XIncome::IsDoubleIncome();
    // A running boost rules the caption out even while the button is active.
    const bool offered = !running && Button && Button->ActiveSelf();
    if (Badge && Badge->ActiveSelf() != running) Badge->SetActive(running);
    if (Caption && Caption->ActiveSelf() != offered) Caption->SetActive(offered);
}

} // namespace game
