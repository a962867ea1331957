// Draws every canvas of the scene above the world, lowest sort order first, elements
// in hierarchy order; and finds the topmost pointer target under a screen point.
#pragma once

#include "engine/math/Vector.h"

namespace engine {

class DrawList;
class GameObject;
class Scene;

void DrawInterface(Scene& scene, DrawList& list, double time);
// The topmost active raycast-target graphic under the point (pixels, origin bottom left).
GameObject* RaycastInterface(Scene& scene, Vec2 screenPoint);

} // namespace engine
