// Small components that feed a picture its animation input from the game state:
// a truck's load; the chicken's own renderer; the egg beside a floating trip figure.
#pragma once
// Private to game: only its own files include this header.

#include "engine/render/Renderer.h"
#include "engine/scene/Component.h"

namespace engine {
class NavAgent;
class TextMesh;
} // namespace engine

namespace game {
class Truck;
} // namespace game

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

// Draws an egg just left of the centred label on its object, faded and lifted with it,
// so that the figure of a trip reads as what the eggs fetch rather than as a sale.
class LabelEgg : public engine::Behaviour<LabelEgg, engine::Renderer> {
public:
    engine::Bounds GetBounds() const override;
    void Draw(engine::DrawContext& ctx) const override;
    // Where the egg's middle sits in the label's plane, from its text.
    static engine::Vec2 Place(const engine::TextMesh& label);
};

class TruckLook : public engine::Behaviour<TruckLook> {
public:
    void Awake() override;
    void LateUpdate() override;

private:
    engine::Ref<engine::SpriteRenderer> m_sprite;
    // Its truck, looked up at the first step and again only once it is gone (a look
    // through the object's components every frame cost more than the rest of the step).
    engine::Ref<game::Truck> m_truck;
};

} // namespace game::art
