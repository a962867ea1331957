// Owns every scene object and runs their components' steps. A scene is built while
// "loading" (components do not wake as they are added); Load() then wakes every
// active object in hierarchy order, as opening a scene file would.
//
// Step order within a phase is creation order (the component's sequence number).
// Components enabled during a phase join the lists after that phase.
#pragma once

#include "engine/scene/CloneMap.h"
#include "engine/scene/Context.h"
#include "engine/scene/GameObject.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Engine;
class Renderer;

class Scene {
public:
    explicit Scene(Engine& engine);
    Scene(const Scene&) = delete;
    ~Scene();

    Engine& GetEngine() const { return *m_engine; }
    // The session this scene runs in; it lives as long as the scene.
    Context& GetContext() const { return *m_context; }

    // A new object, as a child of parent (or a root). Active by default.
    GameObject& CreateObject(std::string name, Transform* parent = nullptr);
    // A dormant object to instantiate copies of: never wakes, runs, draws or is found.
    GameObject& CreateTemplate(std::string name, Transform* parent = nullptr);
    // Wakes every active object built so far; from then on new components wake at once.
    void Load();
    bool Loaded() const { return m_loaded; }

    // Copies original and its descendants as a child of parent. References inside the
    // copy point into the copy; references outside stay. The copy wakes and enables
    // inside this call when it is active in the hierarchy.
    GameObject& Instantiate(const GameObject& original, Transform* parent = nullptr);
    // The same, returning the copy's counterpart of a component of the original.
    template <class T>
    T& Instantiate(const T& originalComponent, Transform* parent = nullptr);

    // Removes the object (and its descendants) at the end of the frame.
    void Destroy(GameObject& object);
    // Removes the object now.
    void DestroyImmediate(GameObject& object);

    // The first component of type T on an active object, depth-first in hierarchy order.
    template <class T>
    T* FindObjectOfType() const;
    // All active objects with the tag, depth-first in hierarchy order, into out (cleared first).
    void FindGameObjectsWithTag(std::string_view tag, std::vector<GameObject*>& out) const;
    // The first active object with this name, depth-first.
    GameObject* Find(std::string_view name) const;
    const std::vector<Transform*>& Roots() const { return m_roots; }
    size_t ObjectCount() const { return m_objects.size(); }

    // Frame phases, called by the engine.
    void BeginFrame() { m_latePassAt = 0; }
    void RunStarts();
    void RunUpdates();
    void RunLateUpdates();
    void RunFixedUpdates();
    void FlushDestroys();
    void NotifyPause(bool paused);
    void NotifyFocus(bool focused);
    void NotifyQuit();
    void NotifyMayEnd();

    // The renderers of running components, in creation order.
    const std::vector<Renderer*>& Renderers() const { return m_renderers; }

    // Whether this frame's after-update steps have gone past a component's place among them
    // (its creation order), whether or not it has such a step: a component that works out
    // when read what its step would have done counts from where that step would have run.
    bool LatePassWentPast(const Component& c) const;

    // The scene of the current session context (see Context), or null.
    static Scene* Current();

private:
    friend class GameObject;
    friend class Component;
    friend class Transform;
    struct Entry {
        uint64_t sequence;
        Component* component;
    };
    struct StepList {
        std::vector<Entry> entries;
        std::vector<Entry> pending;
        int iterating = 0;
        bool dirty = false;
        void Add(Component* c);
        void Remove(Component* c);
        void Settle();
    };
    template <class Fn>
    void RunList(StepList& list, Fn&& fn);
    // The place of the after-update step running now: 0 before the pass, the largest after it.
    uint64_t m_latePassAt = 0;

    GameObject& NewObject(std::string name, Transform* parent, bool isTemplate);
    void Register(Component& c);
    void Unregister(Component& c);
    void QueueStart(Component& c);
    void WakeTree(GameObject& root);
    void DestroyTree(GameObject& object);
    void Free(GameObject& object);
    GameObject& CloneTree(const GameObject& original, Transform* parent, CloneMap& map,
                          std::vector<Component*>& copies);
    template <class T>
    static T* FindIn(const Transform& t);
    static void CollectTagged(const Transform& t, std::string_view tag, std::vector<GameObject*>& out);

    Engine* m_engine;
    // First, so that it ends last: steps run while the scene is torn down may use it.
    std::unique_ptr<Context> m_context;
    bool m_loaded = false;
    uint64_t m_nextSequence = 1;
    std::vector<std::unique_ptr<GameObject>> m_objects;
    std::vector<Transform*> m_roots;
    std::vector<Transform*> m_templateRoots;
    StepList m_update, m_lateUpdate, m_fixedUpdate, m_app;
    std::vector<Component*> m_startQueue, m_startRunning;
    std::vector<GameObject*> m_pendingDestroy, m_destroying;
    std::vector<Renderer*> m_renderers;
};

template <class T>
T& Scene::Instantiate(const T& originalComponent, Transform* parent) {
    const GameObject& original = originalComponent.GetGameObject();
    // Find the index path of the component's object under the root being copied.
    GameObject& copy = Instantiate(original, parent);
    const auto& src = original.Components();
    const auto& dst = copy.Components();
    for (size_t i = 0; i < src.size() && i < dst.size(); ++i)
        if (src[i].get() == &originalComponent) return static_cast<T&>(*dst[i]);
    return *copy.GetComponent<T>();
}

template <class T>
T* Scene::FindIn(const Transform& t) {
    const GameObject& go = t.GetGameObject();
    if (!go.ActiveInHierarchy()) return nullptr;
    if (T* c = go.GetComponent<T>()) return c;
    for (Transform* child : t.Children())
        if (T* c = FindIn<T>(*child)) return c;
    return nullptr;
}

template <class T>
T* Scene::FindObjectOfType() const {
    for (Transform* root : m_roots)
        if (T* c = FindIn<T>(*root)) return c;
    return nullptr;
}

template <class T>
T* Context::FindCached() {
    Ref<T>& ref = Get<CachedObject<T>>().ref;
    if (!ref && m_scene) ref = m_scene->FindObjectOfType<T>();
    return ref.Get();
}

} // namespace engine
