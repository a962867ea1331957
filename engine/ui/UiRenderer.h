// Draws every canvas of the scene above the world, lowest sort order first, elements
// in hierarchy order; and finds the topmost pointer target under a screen point.
#pragma once

#include "engine/math/Vector.h"

namespace engine {

class DrawList;
class GameObject;
class Scene;

class Graphic;
class RectTransform;

// The least a button or toggle answers to, in points (48 CSS pixels, about 9 mm on a phone).
inline constexpr float kMinTapPoints = 48;

void DrawInterface(Scene& scene, DrawList& list, double time);
// Where a pointer target takes the pointer (canvas units): its rectangle, grown about its
// centre to kMinTapPoints on each side for a button or a toggle.
Rect HitRect(const Graphic& graphic, const RectTransform& rect, float canvasScale);
// The topmost active raycast-target graphic under the point (pixels, origin bottom left).
// A button's grown margin counts only where no button lies under the point itself and
// nothing drawn above the button does; of several such margins the nearest button wins.
GameObject* RaycastInterface(Scene& scene, Vec2 screenPoint);

} // namespace engine
