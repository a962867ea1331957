// Small components that feed a picture its animation input from the game state:
// a chicken's walk cycle from its agent's speed, a truck's load, a tap burst's age.
#pragma once

#include "engine/render/Renderer.h"
#include "engine/scene/Component.h"

namespace engine {
class NavAgent;
}

namespace game::art {

class ChickenLook : public engine::Behaviour<ChickenLook> {
public:
    void Awake() override;
    void LateUpdate() override;

private:
    engine::SpriteRenderer* m_sprite = nullptr; // on the same object: lives as long as this
    engine::NavAgent* m_agent = nullptr;
    float m_cycle = 0;
};

class TruckLook : public engine::Behaviour<TruckLook> {
public:
    void Awake() override;
    void LateUpdate() override;

private:
    engine::Ref<engine::SpriteRenderer> m_sprite;
};

} // namespace game::art
