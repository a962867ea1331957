/*
 * Sells a truck's load and deactivates the truck once its collider has left the wall's trigger.
 */
#include "game/selling/Wall.h"

#include "engine/scene/GameObject.h"
#include "game/core/GameController.h"
#include "game/selling/Truck.h"

namespace game {

void Wall::OnTriggerExit(engine::Collider& other) {
    engine::GameObject& go = other.GetGameObject();
    if (!go.CompareTag("Truck")) return;
    // The tagged collider may sit on a child object, so the truck is also looked for among the
    // parents.
    Truck* truck = go.GetComponentInParent<Truck>();
    if (!truck) return;
    if (GameController* gc = GameController::Instance()) gc->SellEggs(truck->Amount);
    truck->GetGameObject().SetActive(false);
}

} // namespace game
