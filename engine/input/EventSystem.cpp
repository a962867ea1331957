/*
 * Turns a queue of raw pointer events into down, up, click and drag calls on components. A down
 * event finds the object under the pointer, interface before world, and stores the handlers for
 * the later steps in a Press kept by pointer id. Move and up events then go to those stored
 * handlers, whatever lies under the pointer by that time. Moving past a threshold makes the press
 * a drag and rules out its click.
 */
#include "engine/input/EventSystem.h"

#include "engine/input/PointerEvents.h"
#include "engine/loop/Engine.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiRenderer.h"

#include <algorithm>

namespace engine {

PointerEvents& PointerEvents::On(GameObject& object) {
    if (auto* p = object.GetComponent<PointerEvents>()) return *p;
    return object.AddComponent<PointerEvents>();
}

// A height of 1920 gives 20 pixels; below 576 the minimum of 6 takes over.
float EventSystem::DragThreshold() const {
    // 10 pixels on a 960-pixel-high screen, proportionally more on denser screens.
    return std::max(6.0f, 10.0f * static_cast<float>(m_engine.App().screenHeight) / 960.0f);
}

// An interface hit ends the search, so the world behind it is not tested. `worldPoint` is written
// only when `worldHit` becomes true.
GameObject* EventSystem::RaycastAll(Scene& scene, Vec2 position, bool& worldHit, Vec3& worldPoint) const {
    worldHit = false;
    if (GameObject* ui = RaycastInterface(scene, position)) return ui;
    Camera* cam = Camera::Main();
    if (!cam) return nullptr;
    RaycastHit hit;
    if (m_engine.Physics().Raycast(cam->ScreenPointToRay(position), hit, 1e30f, false)) {
        worldHit = true;
        worldPoint = hit.point;
        return &hit.collider->GetGameObject();
    }
    return nullptr;
}

// Climbs from the hit object through its parents to the nearest one with an active component for
// the step. `step` may combine several bits, of which one match is enough; a null hit gives null.
GameObject* EventSystem::HandlerFor(GameObject* hit, uint32_t step) {
    for (GameObject* go = hit; go; go = go->GetTransform().Parent() ? &go->GetTransform().Parent()->GetGameObject() : nullptr) {
        for (const auto& c : go->Components())
            if ((c->Steps() & step) && c->IsActiveAndEnabled()) return go;
    }
    return nullptr;
}

void EventSystem::Send(GameObject* target, uint32_t step, PointerEventData& data) {
    if (!target || !target->ActiveInHierarchy()) return;
    data.target = target;
    const Ref<GameObject> alive = target; // a handler may remove the object at once
    // Indexed, with the size read again each round, because a handler may add or remove
    // components.
    for (size_t i = 0; i < target->Components().size(); ++i) {
        Component* c = target->Components()[i].get();
        if (!(c->Steps() & step) || !c->IsActiveAndEnabled()) continue;
        switch (step) {
        case kStepPointerDown: c->OnPointerDown(data); break;
        case kStepPointerUp: c->OnPointerUp(data); break;
        case kStepPointerClick: c->OnPointerClick(data); break;
        case kStepBeginDrag: c->OnBeginDrag(data); break;
        case kStepDrag: c->OnDrag(data); break;
        case kStepEndDrag: c->OnEndDrag(data); break;
        default: break;
        }
        if (!alive || !target->ActiveInHierarchy()) return;
    }
}

// Interface objects give their rectangle's centre scaled to the screen, others their position
// through the main camera. Without a camera the answer is constant, so such an object never seems
// to have moved.
Vec2 EventSystem::ScreenPlace(GameObject& object) {
    if (auto* rt = object.GetComponent<RectTransform>()) {
        const float s = rt->CanvasScale();
        const Vec2 c = rt->CanvasRect().Center();
        return {c.x * s, c.y * s};
    }
    if (Camera* cam = Camera::Main()) return cam->WorldToScreenPoint(object.GetTransform().Position());
    return {0, 0};
}

// Needs a live `p.clickable`, which the caller checks. If a button's centre was at (100, 200) at
// the press and is now at (100, 260), a release at (105, 205) that misses is tried again at (105,
// 265).
bool EventSystem::ReleaseReaches(Scene& scene, const Press& p, Vec2 position, PointerEventData& data) const {
    GameObject* clickable = p.clickable.Get();
    bool worldHit;
    Vec3 worldPoint;
    GameObject* hit = RaycastAll(scene, position, worldHit, worldPoint);
    // Filled from the real release position; the shifted second try does not change it.
    data.hasWorldHit = worldHit;
    data.worldHit = worldPoint;
    if (HandlerFor(hit, kStepPointerClick) == clickable) return true;
    // The object moved under the pointer (a popup sliding in, the camera coasting): the
    // release counts where it lands on the object as the object was at the press.
    const Vec2 moved = ScreenPlace(*clickable) - p.clickableAt;
    if (moved.Length() < 0.5f) return false;
    return HandlerFor(RaycastAll(scene, position + moved, worldHit, worldPoint), kStepPointerClick) == clickable;
}

// The result points into m_presses, so it must not be used after that press is erased.
EventSystem::Press* EventSystem::Find(int id) {
    for (auto& p : m_presses)
        if (p.id == id) return &p;
    return nullptr;
}

void EventSystem::Process(Scene& scene, std::vector<RawPointerEvent>& events) {
    for (size_t i = 0; i < events.size(); ++i) {
        // Copied and read by index, so the loop stays valid if a handler appends to the queue.
        const RawPointerEvent ev = events[i];
        PointerEventData data;
        data.pointerId = ev.pointerId;
        data.position = ev.position;
        switch (ev.type) {
        case RawPointerEvent::Type::Down: {
            // A press that never saw its release is dropped, not kept as a blank entry.
            std::erase_if(m_presses, [&](const Press& q) { return q.id == ev.pointerId; });
            Press p;
            p.id = ev.pointerId;
            p.pressPosition = p.last = ev.position;
            bool worldHit;
            Vec3 worldPoint;
            GameObject* hit = RaycastAll(scene, ev.position, worldHit, worldPoint);
            data.hasWorldHit = worldHit;
            data.worldHit = worldPoint;
            data.pressPosition = ev.position;
            GameObject* down = HandlerFor(hit, kStepPointerDown);
            GameObject* click = HandlerFor(hit, kStepPointerClick);
            // When nothing handles the down step, the click handler takes its place as receiver of
            // the pointer-up.
            p.pressed = down ? down : click;
            p.clickable = click;
            if (click) p.clickableAt = ScreenPlace(*click);
            p.dragger = HandlerFor(hit, kStepBeginDrag | kStepDrag | kStepEndDrag);
            m_presses.push_back(p);
            Send(down, kStepPointerDown, data);
            break;
        }
        case RawPointerEvent::Type::Move: {
            Press* p = Find(ev.pointerId);
            if (!p) break;
            data.pressPosition = p->pressPosition;
            data.delta = ev.position - p->last;
            // With a threshold of 20, moves to 10 and then 25 pixels from the press send nothing
            // at first, then a begin with zero delta and a drag of 25, not 15.
            if (!p->dragging && (ev.position - p->pressPosition).Length() >= DragThreshold()) {
                p->dragging = true;
                p->eligibleForClick = false;
                data.dragging = true;
                PointerEventData begin = data;
                begin.delta = {0, 0};
                Send(p->dragger.Get(), kStepBeginDrag, begin);
                // The movement up to the threshold is the first drag step.
                data.delta = ev.position - p->pressPosition;
                Send(p->dragger.Get(), kStepDrag, data);
            } else if (p->dragging) {
                data.dragging = true;
                Send(p->dragger.Get(), kStepDrag, data);
            }
            p->last = ev.position;
            break;
        }
        case RawPointerEvent::Type::Up: {
            Press* found = Find(ev.pointerId);
            if (!found) break;
            // Copied because the entry is erased before the handlers run.
            Press p = *found;
            std::erase_if(m_presses, [&](const Press& q) { return q.id == ev.pointerId; });
            data.pressPosition = p.pressPosition;
            data.delta = ev.position - p.last;
            data.dragging = p.dragging;
            Send(p.pressed.Get(), kStepPointerUp, data);
            // The clickable is tested after the up step, whose handler may have removed it. A drag
            // has cleared `eligibleForClick`, so a release sends a click or an end of drag, not
            // both.
            if (p.eligibleForClick && p.clickable && ReleaseReaches(scene, p, ev.position, data))
                Send(p.clickable.Get(), kStepPointerClick, data);
            if (p.dragging) Send(p.dragger.Get(), kStepEndDrag, data);
            break;
        }
        }
    }
    events.clear();
}

} // namespace engine
