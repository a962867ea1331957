// The base of every scene component. The scene calls its steps at fixed moments:
//   Awake        creation step: when its object first becomes active in the hierarchy
//   OnEnable     each time it starts running (enabled and active in the hierarchy)
//   Start        first-frame step: once, in the frame after it first started running
//   FixedUpdate  every physics step; Update every frame; LateUpdate after all updates
//   OnDisable    each time it stops running; OnDestroy when it is removed
// plus app notifications, pointer events and trigger exits. Within a step components
// run in creation order. Derive through Behaviour<T> so that copies can be made.
#pragma once

#include "engine/reactive/SubscriptionBag.h"
#include "engine/scene/CloneMap.h"
#include "engine/scene/Object.h"

#include <cassert>
#include <cstdint>
#include <memory>
#include <string_view>

namespace engine {

class GameObject;
class Transform;
class Scene;
class Engine;
class CloneMap;
class Collider;
struct PointerEventData;

// Which optional steps a component type implements (found at compile time).
enum ComponentStep : uint32_t {
    kStepUpdate = 1u << 0,
    kStepLateUpdate = 1u << 1,
    kStepFixedUpdate = 1u << 2,
    kStepPointerDown = 1u << 3,
    kStepPointerUp = 1u << 4,
    kStepPointerClick = 1u << 5,
    kStepBeginDrag = 1u << 6,
    kStepDrag = 1u << 7,
    kStepEndDrag = 1u << 8,
    kStepTrigger = 1u << 9,
    kStepApp = 1u << 10,
};

class Component : public Object {
public:
    Component() = default;
    Component(const Component& o) : Object(o), m_enabled(o.m_enabled), m_steps(o.m_steps) {}
    Component& operator=(const Component&) = delete;
    ~Component() override = default;

    GameObject& GetGameObject() const { return *m_gameObject; }
    Transform& GetTransform() const;
    Scene& GetScene() const;
    Engine& GetEngine() const { return *m_engine; }

    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    // Enabled, awake and its object active in the hierarchy.
    bool IsActiveAndEnabled() const { return m_running; }

    template <class T>
    T* GetComponent() const;

    // Subscriptions that end when this component is destroyed.
    SubscriptionBag& Subscriptions() { return m_subscriptions; }

    uint64_t Sequence() const { return m_sequence; }
    uint32_t Steps() const { return m_steps; }
    // Its first-frame step has run: the scene runs its other steps from then on.
    bool HasStarted() const { return m_started; }

    virtual std::unique_ptr<Component> Clone() const = 0;
    // Re-points references into a copied hierarchy (see CloneMap); the default has none.
    virtual void Remap(const CloneMap&) {}

    // Steps; override what the component needs.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void FixedUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationFocus(bool /*focused*/) {}
    virtual void OnApplicationQuit() {}
    // The host may end the app without another notification (a browser page hidden or
    // unloaded): keep now whatever must survive.
    virtual void OnApplicationMayEnd() {}
    virtual void OnPointerDown(const PointerEventData&) {}
    virtual void OnPointerUp(const PointerEventData&) {}
    virtual void OnPointerClick(const PointerEventData&) {}
    virtual void OnBeginDrag(const PointerEventData&) {}
    virtual void OnDrag(const PointerEventData&) {}
    virtual void OnEndDrag(const PointerEventData&) {}
    virtual void OnTriggerExit(Collider&) {}

protected:
    // Another block of memory its steps read (a component it drives): the scene fetches it
    // early with the component's transform. A hint only; it changes nothing.
    void SetStepReads(const void* block) { m_stepReads = block; }
    // Takes steps out of the scene's lists, for another component of the object to call;
    // only before the component wakes (copies keep it).
    void LeaveSteps(uint32_t steps) {
        assert(!m_awake);
        m_steps &= ~steps;
    }

private:
    friend class GameObject;
    friend class Scene;
    void RefreshRunning();

    GameObject* m_gameObject = nullptr;
    Engine* m_engine = nullptr; // the engine of its scene, kept for the steps that ask every frame
    uint64_t m_sequence = 0;
    bool m_enabled = true;
    bool m_awake = false;
    bool m_running = false;
    bool m_started = false;
    bool m_startQueued = false;
    bool m_destroyed = false;
    uint32_t m_steps = 0;
    const void* m_stepReads = nullptr;
    SubscriptionBag m_subscriptions;
};

// Finds the steps a component type overrides: a member pointer to a step that the
// type does not redeclare still has Component's type.
template <class T>
constexpr uint32_t StepsOf() {
    uint32_t s = 0;
    if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) s |= kStepUpdate;
    if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) s |= kStepLateUpdate;
    if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>) s |= kStepFixedUpdate;
    using P = void (Component::*)(const PointerEventData&);
    if constexpr (!std::is_same_v<decltype(&T::OnPointerDown), P>) s |= kStepPointerDown;
    if constexpr (!std::is_same_v<decltype(&T::OnPointerUp), P>) s |= kStepPointerUp;
    if constexpr (!std::is_same_v<decltype(&T::OnPointerClick), P>) s |= kStepPointerClick;
    if constexpr (!std::is_same_v<decltype(&T::OnBeginDrag), P>) s |= kStepBeginDrag;
    if constexpr (!std::is_same_v<decltype(&T::OnDrag), P>) s |= kStepDrag;
    if constexpr (!std::is_same_v<decltype(&T::OnEndDrag), P>) s |= kStepEndDrag;
    if constexpr (!std::is_same_v<decltype(&T::OnTriggerExit), void (Component::*)(Collider&)>) s |= kStepTrigger;
    if constexpr (!std::is_same_v<decltype(&T::OnApplicationPause), void (Component::*)(bool)>) s |= kStepApp;
    if constexpr (!std::is_same_v<decltype(&T::OnApplicationFocus), void (Component::*)(bool)>) s |= kStepApp;
    if constexpr (!std::is_same_v<decltype(&T::OnApplicationQuit), void (Component::*)()>) s |= kStepApp;
    if constexpr (!std::is_same_v<decltype(&T::OnApplicationMayEnd), void (Component::*)()>) s |= kStepApp;
    return s;
}

// Base for concrete components: supplies Clone() through the copy constructor.
template <class Derived, class Base = Component>
class Behaviour : public Base {
public:
    using Base::Base;
    std::unique_ptr<Component> Clone() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
};

} // namespace engine

// Component::GetComponent and the object itself.
#include "engine/scene/GameObject.h"
