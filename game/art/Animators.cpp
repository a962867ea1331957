#include "game/art/Animators.h"

#include "engine/loop/Engine.h"
#include "engine/nav/NavAgent.h"
#include "game/selling/Depot.h"
#include "game/selling/Truck.h"

#include <algorithm>

namespace game::art {

void ChickenLook::Awake() {
    m_sprite = GetComponent<engine::SpriteRenderer>();
    m_agent = GetComponent<engine::NavAgent>();
}

void ChickenLook::LateUpdate() {
    engine::SpriteRenderer* sprite = m_sprite;
    if (!sprite) return;
    float speed = m_agent && m_agent->IsActiveAndEnabled() ? m_agent->Velocity().Magnitude() : 0.0f;
    if (speed < 0.05f) {
        sprite->SetPhase(-1);
        return;
    }
    m_cycle += GetEngine().GetTime().DeltaTime() * (6.0f + 3.0f * speed);
    if (m_cycle > 6283.0f) m_cycle = 0;
    sprite->SetPhase(m_cycle);
}

void TruckLook::Awake() { m_sprite = GetComponent<engine::SpriteRenderer>(); }

void TruckLook::LateUpdate() {
    auto* sprite = m_sprite.Get();
    auto* truck = GetComponent<Truck>();
    Depot* depot = Depot::Instance();
    if (!sprite || !truck || !depot) return;
    double capacity = depot->GetCapacity();
    sprite->SetPhase(capacity > 0 ? static_cast<float>(std::min(1.0, truck->Amount / capacity)) : 0.0f);
}

} // namespace game::art
