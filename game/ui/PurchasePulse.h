// The thing bought answers the purchase: when the level of the floor or the depot on
// this object rises (or Pulse() is called), a gold ring swells out of its outline and
// fades within kSeconds.
#pragma once

#include "engine/math/Vector.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Component.h"

#include <cstdint>

namespace game {

class Depot;
class Floor;

class PurchasePulse : public engine::Behaviour<PurchasePulse, engine::Renderer> {
public:
    static constexpr float kSeconds = 0.45f;

    engine::Rect Area; // the outline, in the object's local x/z units

    void Pulse() { m_time = 0; }
    bool Pulsing() const { return m_time < kSeconds; }

    void Awake() override;
    void Update() override;
    engine::Bounds GetBounds() const override;
    void Draw(engine::DrawContext& ctx) const override;

private:
    int32_t LevelNow() const;

    // What it answers, found once: looking through the object's components each frame
    // cost more than the rest of the pulse.
    engine::Ref<Floor> m_floor;
    engine::Ref<Depot> m_depot;
    int32_t m_level = -1; // not read yet
    float m_time = kSeconds; // at rest
};

} // namespace game
