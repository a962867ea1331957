#include "game/art/Animators.h"

#include "engine/loop/Engine.h"
#include "engine/nav/NavAgent.h"
#include "engine/render/DrawContext.h"
#include "game/art/Sprites.h"
#include "game/selling/Depot.h"
#include "game/selling/Truck.h"

#include <algorithm>
#include <cmath>

namespace game::art {

void ChickenRenderer::Awake() { m_agent = GetComponent<engine::NavAgent>(); }

engine::Bounds ChickenRenderer::GetBounds() const {
    const engine::Rect r = Chicken().bounds;
    const engine::Vec3 p = GetTransform().Position();
    const float half = std::max(std::max(-r.x, r.XMax()), std::max(-r.y, r.YMax()));
    return {p, {half, 0.5f, half}};
}

void ChickenRenderer::Draw(engine::DrawContext& ctx) const {
    float speed = m_agent && m_agent->IsActiveAndEnabled() ? m_agent->Velocity().Magnitude() : 0.0f;
    // Each chicken steps at its own rate and offset, so a flock does not march in step.
    float phase = speed < 0.05f ? -1.0f
                                : static_cast<float>(std::fmod(ctx.Time() * (6.0 + 3.0 * speed) + Slot() * 0.77, 6283.0));
    Chicken().draw(ctx, engine::Color::White(), phase);
}

void TruckLook::Awake() { m_sprite = GetComponent<engine::SpriteRenderer>(); }

void TruckLook::LateUpdate() {
    auto* sprite = m_sprite.Get();
    auto* truck = GetComponent<game::Truck>();
    game::Depot* depot = game::Depot::Instance();
    if (!sprite || !truck || !depot) return;
    double capacity = depot->GetCapacity();
    sprite->SetPhase(capacity > 0 ? static_cast<float>(std::min(1.0, truck->Amount / capacity)) : 0.0f);
}

} // namespace game::art
