// Small components that feed a picture its animation input from the game state:
// a a truck's load; and the chicken's own renderer.
#pragma once

#include "engine/render/Renderer.h"
#include "engine/scene/Component.h"

namespace engine {
class NavAgent;
}

namespace game::art {

// Draws a chicken: it bobs and steps while its agent walks, and stands still otherwise.
// The walk cycle follows the clock, so nothing needs to run per frame.
class ChickenRenderer : public engine::Behaviour<ChickenRenderer, engine::Renderer> {
public:
    void Awake() override;
    engine::Bounds GetBounds() const override;
    void Draw(engine::DrawContext& ctx) const override;

private:
    engine::NavAgent* m_agent = nullptr; // on the same object: lives as long as this
};

class TruckLook : public engine::Behaviour<TruckLook> {
public:
    void Awake() override;
    void LateUpdate() override;

private:
    engine::Ref<engine::SpriteRenderer> m_sprite;
};

} // namespace game::art
