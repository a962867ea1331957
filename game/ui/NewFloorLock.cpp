/*
 * Polls the floor manager every frame and fills the level and price labels while more floors can
 * be had and the buy button is inactive; otherwise it empties them.
 */
#include "game/ui/NewFloorLock.h"

#include "engine/scene/GameObject.h"
#include "game/core/BigNumbers.h"
#include "game/production/FloorManager.h"
#include "game/selling/PlayerLevel.h"
#include "game/ui/SpriteButton.h"

namespace game {

std::string NewFloorLock::NeedsText(int32_t level) {
    return "Level " + std::to_string(level) + " unlocks this floor";
}

void NewFloorLock::Update() {
    FloorManager* floors = FloorManager::Instance();
    if (!floors) return;
    const bool more = static_cast<int32_t>(floors->Floors.size()) < FloorManager::kMaxFloors;
    // An unset buy button counts as not shown, so the labels then appear whenever floors remain.
    const bool buyShown = floors->BuyNewFloorButton && floors->BuyNewFloorButton->GetGameObject().ActiveSelf();
    const bool shown = more && !buyShown;
    const int32_t level = floors->GetNextFloorMinimumLevel();
    const double price = floors->GetNextFloorPrice();
    // All three inputs are compared, so the strings are built only on a change. A label altered
    // elsewhere keeps that text until one of them differs.
    if (shown == m_shown && level == m_level && price == m_price) return;
    m_shown = shown;
    m_level = level;
    m_price = price;
    if (Needs) Needs->SetText(shown ? NeedsText(level) : std::string());
    if (Price) Price->SetText(shown ? "$" + BigNumbers::Get(price, 1000000) : std::string());
}

} // namespace game
