#include "game/ui/PurchasePulse.h"

#include "engine/loop/Engine.h"
#include "engine/render/DrawContext.h"
#include "game/core/GameOptions.h"
#include "game/production/Floor.h"
#include "game/selling/Depot.h"

namespace game {

void PurchasePulse::Awake() {
    m_floor = GetComponent<Floor>();
    m_depot = m_floor ? nullptr : GetComponent<Depot>();
}

int32_t PurchasePulse::LevelNow() const {
    if (const Floor* floor = m_floor.Get()) return floor->Level;
    if (const Depot* depot = m_depot.Get()) return depot->Level;
    return -1;
}

void PurchasePulse::Update() {
    const int32_t level = LevelNow();
    // Only a rise is a purchase: a load or a reset sets the level lower or on the first read.
    if (m_level >= 0 && level > m_level) Pulse();
    m_level = level;
    if (m_time < kSeconds) m_time += GetEngine().GetTime().UnscaledDeltaTime();
}

engine::Bounds PurchasePulse::GetBounds() const {
    const engine::Vec2 c = Area.Center();
    // The outline itself, not the swollen ring: the floors are measured by their renderers.
    return {GetTransform().TransformPoint({c.x, 0, c.y}), {Area.width / 2, 0, Area.height / 2}};
}

void PurchasePulse::Draw(engine::DrawContext& ctx) const {
    if (m_time >= kSeconds) return;
    const float u = m_time / kSeconds;
    const float fade = 1 - u;
    // Out-quad, to nearly a unit past the outline; with less motion the outline only fades.
    const float grow = GameOptions::MotionReduced() ? 0 : 0.9f * u * (2 - u);
    const engine::Vec2 size{Area.width + 2 * grow, Area.height + 2 * grow};
    ctx.Rect(Area.Center(), size, engine::Color(0, 0, 0, 0), 0.8f, engine::Color::Hex(0xffc107, fade), 0.45f);
}

} // namespace game
