// Routes pointer input to scene objects: the interface first (the topmost raycast
// target of the highest canvas), then world colliders along the main camera's ray.
// The notification goes to the first object up the parent chain that handles it.
// A press becomes a drag once it moves past the drag threshold; a release is a
// click only when no drag began and the release is over the pressed object, where
// that object is now or at the same spot of it when it has moved meanwhile (a
// button that slides in under a still finger keeps its press).
#pragma once

#include "engine/input/Input.h"
#include "engine/input/PointerEventData.h"
#include "engine/scene/Object.h"

#include <vector>

namespace engine {

class Engine;
class GameObject;
class Scene;

class EventSystem {
public:
    explicit EventSystem(Engine& engine) : m_engine(engine) {}
    void Process(Scene& scene, std::vector<RawPointerEvent>& events);
    // Movement (pixels) after which a press becomes a drag.
    float DragThreshold() const;
    // The object a pointer at this position would hit, and the world point if a collider.
    GameObject* RaycastAll(Scene& scene, Vec2 position, bool& worldHit, Vec3& worldPoint) const;

private:
    struct Press {
        int id = -1;
        Ref<GameObject> pressed;   // receives down/up
        Ref<GameObject> clickable; // would receive the click
        Ref<GameObject> dragger;   // receives the drag notifications
        Vec2 pressPosition, last;
        Vec2 clickableAt; // where the clickable object was on screen at the press
        bool dragging = false;
        bool eligibleForClick = true;
    };
    Press* Find(int id);
    static GameObject* HandlerFor(GameObject* hit, uint32_t step);
    // An object's place on screen: its rectangle's centre, or where the camera shows it.
    static Vec2 ScreenPlace(GameObject& object);
    bool ReleaseReaches(Scene& scene, const Press& p, Vec2 position, PointerEventData& data) const;
    static void Send(GameObject* target, uint32_t step, PointerEventData& data);

    Engine& m_engine;
    std::vector<Press> m_presses;
};

} // namespace engine
