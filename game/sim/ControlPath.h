// Finds a control of the running game by the name a script or a screenshot case gives
// it, and the point on screen a finger would press: a scene object's name, or
// "Floor#N/Child" for a child of the N-th floor (1-based), "Floor#N" for the floor itself.
#pragma once

#include "engine/math/Vector.h"

#include <optional>
#include <string>
#include <string_view>

namespace engine {
class GameObject;
}

namespace game {
class GameSession;
}

namespace game::sim {

struct ControlLookup {
    engine::GameObject* object = nullptr;
    std::string error; // why nothing was found, e.g. "no floor 4"
};

ControlLookup FindControl(GameSession& session, std::string_view path);

// The centre of a control in screen pixels (origin bottom left): an interface element
// through its canvas rectangle, a world object through the main camera. Empty when
// there is no camera for a world object.
std::optional<engine::Vec2> ScreenPoint(engine::GameObject& control);

} // namespace game::sim
