// The selling wall: a trigger volume across the trucks' road. A truck leaving it has
// its load sold and goes back to the depot's pool.
#pragma once

#include "engine/physics/Collider.h"
#include "engine/scene/Component.h"

namespace game {

class Wall : public engine::Behaviour<Wall> {
public:
    void OnTriggerExit(engine::Collider& other) override;
};

} // namespace game
