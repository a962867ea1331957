#include "game/selling/Truck.h"

#include "engine/loop/Engine.h"
#include "engine/scene/Transform.h"
#include "game/selling/Depot.h"

namespace game {

void Truck::Awake() {
    m_depot = Depot::Instance();
}

void Truck::FixedUpdate() {
    Depot* depot = m_depot.Get();
    if (!depot) return;
    // The depot's speed is read at every step, so a speed-up reaches trucks on the road.
    engine::Transform& t = GetTransform();
    const float step = depot->GetTruckSpeed() * GetEngine().GetTime().FixedDeltaTime();
    t.SetPosition(t.Position() + t.Right() * step);
}

} // namespace game
