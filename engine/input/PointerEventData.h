// What a pointer handler is told: where the pointer is (screen pixels, origin at the
// bottom left), how far it moved since the last notification, and where it went down.
#pragma once

#include "engine/math/Vector.h"

namespace engine {

class GameObject;

struct PointerEventData {
    int pointerId = 0;
    Vec2 position;
    Vec2 delta;
    Vec2 pressPosition;
    GameObject* target = nullptr; // the object the notification is delivered to
    bool dragging = false;
    // The world point under the pointer where a world collider was hit.
    bool hasWorldHit = false;
    Vec3 worldHit;
};

} // namespace engine
