/*
 * Owns a scene's objects and drives their components from creation to destruction. A live object
 * in a loaded scene marks its subtree active and then wakes the components, which enter step lists
 * sorted by sequence number; the Run and Notify calls walk those lists. A component gets its
 * regular steps only after RunStarts has given it Start. Callbacks may create or destroy things in
 * the middle of a walk, so lists being walked hold back additions and null out removals until the
 * walk ends. Destroy only queues an object; FlushDestroys tears its tree down and frees it.
 */
#include "engine/scene/Scene.h"

#include "engine/loop/Engine.h"
#include "engine/render/Renderer.h"

#include <algorithm>
#include <limits>

namespace engine {

namespace {
// Sequence numbers come from m_nextSequence when a component is attached or cloned, so this is the
// order of creation across the scene.
bool BySequence(const Component* a, const Component* b) { return a->Sequence() < b->Sequence(); }
} // namespace

// Null when the thread falls back to its default context, which has no scene.
Scene* Scene::Current() { return Context::Current().GetScene(); }

Scene::Scene(Engine& engine) : m_engine(&engine), m_context(std::make_unique<Context>(&engine, this)) {
    engine.m_scenes.push_back(this);
}

Scene::~Scene() {
    // A newer scene's context might otherwise be the current one, and the callbacks below would
    // reach that session's slots.
    Context::Use use(*m_context);
    // Every running component stops, then every awake one is destroyed, then memory goes:
    // steps may still look at other objects of the scene while it is torn down.
    std::vector<Component*> all;
    for (auto& o : m_objects)
        for (auto& c : o->m_components) all.push_back(c.get());
    // Free() fills gaps by moving the last object, so m_objects is not in creation order; sorting
    // restores it for the callbacks.
    std::sort(all.begin(), all.end(), BySequence);
    for (Component* c : all) {
        c->m_destroyed = true;
        c->RefreshRunning();
    }
    for (Component* c : all) {
        // A component that never woke gets no OnDestroy, but its subscriptions still end.
        if (c->m_awake) c->OnDestroy();
        c->m_subscriptions.Dispose();
    }
    // The root lists point at transforms stored inside the objects, so they are emptied before the
    // objects go.
    m_roots.clear();
    m_templateRoots.clear();
    m_objects.clear();
    std::erase(m_engine->m_scenes, this);
}

GameObject& Scene::NewObject(std::string name, Transform* parent, bool isTemplate) {
    // Templates spread downwards: whatever is created or cloned under one is a template too, even
    // when the caller asked for a live object.
    if (parent && parent->GetGameObject().IsTemplate()) isTemplate = true;
    auto object = std::make_unique<GameObject>(*this, std::move(name), isTemplate);
    GameObject& go = *object;
    // Free() finds the object in m_objects by this index, so it must match the object's position
    // at all times.
    go.m_sceneIndex = m_objects.size();
    m_objects.push_back(std::move(object));
    go.m_transform.m_parent = parent;
    if (parent) {
        parent->m_children.push_back(&go.m_transform);
        go.m_transform.SiblingsChanged();
    } else {
        (isTemplate ? m_templateRoots : m_roots).push_back(&go.m_transform);
    }
    // The object has no components yet, so this only marks it active; Attach() then sees the mark
    // and wakes each component as it is added.
    if (m_loaded && !isTemplate) go.RefreshHierarchy(!parent || parent->GetGameObject().ActiveInHierarchy());
    return go;
}

GameObject& Scene::CreateObject(std::string name, Transform* parent) { return NewObject(std::move(name), parent, false); }

GameObject& Scene::CreateTemplate(std::string name, Transform* parent) { return NewObject(std::move(name), parent, true); }

void Scene::Load() {
    if (m_loaded) return;
    Context::Use use(*m_context);
    // Set before anything wakes, so that objects and components an Awake() creates are woken at
    // once instead of being skipped.
    m_loaded = true;
    // An index, as an Awake() may add roots. A root that was already activated on creation is met
    // again here, but MarkHierarchy() finds no change and stops.
    for (size_t i = 0; i < m_roots.size(); ++i) m_roots[i]->GetGameObject().RefreshHierarchy(true);
}

// --- step lists ---------------------------------------------------------------

void Scene::StepList::Add(Component* c) {
    Entry e{c->Sequence(), c};
    // Inserting now would shift entries under the running loop, so a component that wakes during a
    // pass gets this step from the next pass on.
    if (iterating > 0) {
        pending.push_back(e);
        return;
    }
    // Keeps entries ordered by sequence: adding 5 to 3, 7 finds the 7 and inserts before it,
    // giving 3, 5, 7.
    auto it = std::lower_bound(entries.begin(), entries.end(), e,
                               [](const Entry& a, const Entry& b) { return a.sequence < b.sequence; });
    entries.insert(it, e);
}

void Scene::StepList::Remove(Component* c) {
    auto it = std::lower_bound(entries.begin(), entries.end(), Entry{c->Sequence(), nullptr},
                               [](const Entry& a, const Entry& b) { return a.sequence < b.sequence; });
    if (it != entries.end() && it->component == c) {
        // The entry stays in place with its sequence, so loop indexes hold and later binary
        // searches still work.
        it->component = nullptr;
        dirty = true;
    }
    // A component can wake and be destroyed within one pass, before it ever reached entries.
    std::erase_if(pending, [c](const Entry& e) { return e.component == c; });
    if (iterating == 0) Settle();
}

// Applies the removals and additions put off during a pass. It moves entries, so it may run only
// while no pass is open.
void Scene::StepList::Settle() {
    if (dirty) {
        std::erase_if(entries, [](const Entry& e) { return e.component == nullptr; });
        dirty = false;
    }
    if (!pending.empty()) {
        for (const Entry& e : pending) {
            auto it = std::lower_bound(entries.begin(), entries.end(), e,
                                       [](const Entry& a, const Entry& b) { return a.sequence < b.sequence; });
            entries.insert(it, e);
        }
        pending.clear();
    }
}

template <class Fn>
void Scene::RunList(StepList& list, Fn&& fn) {
    ++list.iterating;
    // Entries neither grow nor shrink while iterating is above zero, so this count holds for the
    // whole pass.
    const size_t n = list.entries.size();
    // The components of a list lie apart on the heap and most steps are short: with many
    // chickens, waiting for each one's memory is most of a frame. So a component a few
    // entries ahead is fetched early, and for a nearer one (in the cache by then) the
    // transform of its object, which nearly every step reads. A fetch changes nothing.
    // The same for the block a component names as read by its steps (a chicken's agent).
    constexpr size_t kComponentAhead = 8, kTransformAhead = 4;
    for (size_t i = 0; i < n; ++i) {
        // At i = 10 this fetches component 18 and, below, the transform of entry 14, whose
        // component was fetched at i = 6.
        if (i + kComponentAhead < n) {
            const char* c = reinterpret_cast<const char*>(list.entries[i + kComponentAhead].component);
            __builtin_prefetch(c);
            __builtin_prefetch(c + 64); // a derived component's own fields lie past the base's
        }
        if (i + kTransformAhead < n)
            if (const Component* near = list.entries[i + kTransformAhead].component) {
                const char* t = reinterpret_cast<const char*>(&near->GetGameObject().GetTransform());
                __builtin_prefetch(t);
                __builtin_prefetch(t + 64);
                if (const char* reads = static_cast<const char*>(near->m_stepReads)) {
                    __builtin_prefetch(reads);
                    __builtin_prefetch(reads + 64);
                    __builtin_prefetch(reads + 128);
                }
            }
        Component* c = list.entries[i].component;
        // Read afresh for each entry, as an earlier step may have nulled it or stopped its
        // component. Those still waiting for Start() are passed over.
        if (c && c->m_running && c->m_started) fn(c);
    }
    // A counter, not a flag: when a step sets off another pass over the same list, only the
    // outermost one settles it.
    if (--list.iterating == 0) list.Settle();
}

void Scene::Register(Component& c) {
    const uint32_t s = c.Steps();
    if (s & kStepUpdate) m_update.Add(&c);
    if (s & kStepLateUpdate) m_lateUpdate.Add(&c);
    if (s & kStepFixedUpdate) m_fixedUpdate.Add(&c);
    if (s & kStepApp) m_app.Add(&c);
    if (auto* r = dynamic_cast<Renderer*>(&c)) {
        // m_renderers is kept in sequence order too, whatever order the renderers wake in.
        auto it = std::lower_bound(m_renderers.begin(), m_renderers.end(), r, BySequence);
        m_renderers.insert(it, r);
    }
}

void Scene::Unregister(Component& c) {
    const uint32_t s = c.Steps();
    // Remove() searches by sequence, so a component's number must not change while it is
    // registered.
    if (s & kStepUpdate) m_update.Remove(&c);
    if (s & kStepLateUpdate) m_lateUpdate.Remove(&c);
    if (s & kStepFixedUpdate) m_fixedUpdate.Remove(&c);
    if (s & kStepApp) m_app.Remove(&c);
    if (auto* r = dynamic_cast<Renderer*>(&c)) std::erase(m_renderers, r);
    if (c.m_startQueued) {
        // Nulled, not erased: RunStarts() may be walking m_startRunning by index when a Start()
        // destroys another component.
        std::replace(m_startQueue.begin(), m_startQueue.end(), &c, static_cast<Component*>(nullptr));
        std::replace(m_startRunning.begin(), m_startRunning.end(), &c, static_cast<Component*>(nullptr));
    }
}

void Scene::QueueStart(Component& c) {
    if (c.m_startQueued) return;
    c.m_startQueued = true;
    m_startQueue.push_back(&c);
}

void Scene::RunStarts() {
    m_startRunning.clear();
    // Starts queued by a Start() land in the emptied m_startQueue and wait for the next call.
    m_startRunning.swap(m_startQueue);
    std::erase(m_startRunning, nullptr);
    std::sort(m_startRunning.begin(), m_startRunning.end(), BySequence);
    for (size_t i = 0; i < m_startRunning.size(); ++i) {
        Component* c = m_startRunning[i];
        if (!c) continue; // destroyed by an earlier start
        // Cleared before Start() runs, so the component can be queued again if it was not running
        // now.
        c->m_startQueued = false;
        // A component disabled before its first frame starts when it is enabled again.
        if (c->m_running && !c->m_started) {
            c->m_started = true;
            c->Start();
        }
    }
    m_startRunning.clear();
}

void Scene::RunUpdates() {
    RunList(m_update, [](Component* c) { c->Update(); });
}
void Scene::RunLateUpdates() {
    RunList(m_lateUpdate, [this](Component* c) {
        // Records how far the pass has come. While the component with sequence 12 runs,
        // LatePassWentPast() is true for 9 but false for 12 and 15.
        m_latePassAt = c->Sequence();
        c->LateUpdate();
    });
    // With the pass over, every lower sequence counts as passed.
    m_latePassAt = std::numeric_limits<uint64_t>::max();
}
bool Scene::LatePassWentPast(const Component& c) const { return m_latePassAt > c.Sequence(); }
void Scene::RunFixedUpdates() {
    RunList(m_fixedUpdate, [](Component* c) { c->FixedUpdate(); });
}
// Like the other notifications, this goes through RunList(), so components that are stopped or not
// yet started do not hear of it.
void Scene::NotifyPause(bool paused) {
    RunList(m_app, [paused](Component* c) { c->OnApplicationPause(paused); });
}
void Scene::NotifyFocus(bool focused) {
    RunList(m_app, [focused](Component* c) { c->OnApplicationFocus(focused); });
}
void Scene::NotifyQuit() {
    RunList(m_app, [](Component* c) { c->OnApplicationQuit(); });
}
void Scene::NotifyMayEnd() {
    RunList(m_app, [](Component* c) { c->OnApplicationMayEnd(); });
}

// --- instantiation ------------------------------------------------------------

GameObject& Scene::CloneTree(const GameObject& original, Transform* parent, CloneMap& map,
                             std::vector<Component*>& copies) {
    // Passing false turns a template into a live copy, unless the parent is itself a template.
    GameObject& copy = NewObject(original.Name(), parent, false);
    copy.m_activeSelf = original.m_activeSelf;
    copy.m_tag = original.m_tag;
    const Transform& src = original.GetTransform();
    copy.m_transform.m_localPosition = src.m_localPosition;
    copy.m_transform.m_localRotation = src.m_localRotation;
    copy.m_transform.m_localScale = src.m_localScale;
    // The local values were written straight to the fields, so the transform is marked by hand.
    copy.m_transform.m_dirty = true;
    map.Add(&original, &copy);
    map.Add(&src, &copy.m_transform);
    for (const auto& c : original.m_components) {
        if (c->m_destroyed) continue;
        std::unique_ptr<Component> clone = c->Clone();
        Component& cc = *clone;
        cc.m_gameObject = &copy;
        cc.m_engine = m_engine;
        cc.m_steps = c->m_steps;
        // Copies are numbered in the order they are made, an object's components before its
        // children's, so they take their steps in that order.
        cc.m_sequence = m_nextSequence++;
        copy.m_components.push_back(std::move(clone));
        map.Add(c.get(), &cc);
        copies.push_back(&cc);
    }
    for (Transform* child : src.Children()) CloneTree(child->GetGameObject(), &copy.m_transform, map, copies);
    return copy;
}

GameObject& Scene::Instantiate(const GameObject& original, Transform* parent) {
    // Build the copy detached from the live hierarchy so nothing wakes before the
    // references are re-pointed; then attach it and wake it.
    CloneMap map;
    std::vector<Component*> copies;
    const bool wasLoaded = m_loaded;
    // With the scene marked as not loaded, NewObject() skips its RefreshHierarchy() call, so no
    // copy turns active before its own m_activeSelf is set.
    m_loaded = false;
    GameObject& copy = CloneTree(original, parent, map, copies);
    m_loaded = wasLoaded;
    map.Seal();
    // Waits for the whole tree, because a component may refer to an object that is copied later
    // than itself.
    for (Component* c : copies) c->Remap(map);
    if (m_loaded) copy.RefreshHierarchy(!parent || parent->GetGameObject().ActiveInHierarchy());
    return copy;
}

// --- destruction --------------------------------------------------------------

void Scene::Destroy(GameObject& object) {
    if (object.m_pendingDestroy) return;
    object.m_pendingDestroy = true;
    m_pendingDestroy.push_back(&object);
}

void Scene::FlushDestroys() {
    // An OnDestroy() may queue further objects; the loop goes on until a round adds none. If a
    // parent and its child are both queued, parent first, Free() nulls the child's entry and it is
    // skipped.
    while (!m_pendingDestroy.empty()) {
        m_destroying.clear();
        m_destroying.swap(m_pendingDestroy);
        for (GameObject* go : m_destroying)
            if (go) DestroyImmediate(*go);
    }
}

// Ends the components of a subtree without freeing memory. An object's components stop before its
// children's, but their OnDestroy() runs after the children's.
void Scene::DestroyTree(GameObject& object) {
    for (auto& c : object.m_components) {
        if (c->m_destroyed) continue;
        c->m_destroyed = true;
        c->RefreshRunning();
    }
    for (Transform* child : object.m_transform.m_children) DestroyTree(child->GetGameObject());
    for (auto& c : object.m_components) {
        if (c->m_awake) {
            // Cleared first, so that OnDestroy() runs only once.
            c->m_awake = false;
            c->OnDestroy();
            Unregister(*c);
        }
        c->m_subscriptions.Dispose();
    }
}

void Scene::Free(GameObject& object) {
    auto children = object.m_transform.m_children; // Free() edits the list through swaps
    for (Transform* child : children) Free(child->GetGameObject());
    std::replace(m_pendingDestroy.begin(), m_pendingDestroy.end(), &object, static_cast<GameObject*>(nullptr));
    std::replace(m_destroying.begin(), m_destroying.end(), &object, static_cast<GameObject*>(nullptr));
    const size_t index = object.m_sceneIndex;
    // Removal without shifting: freeing index 2 of 5 moves the object at 4 into its place and
    // corrects its index. The order of m_objects is lost.
    std::swap(m_objects[index], m_objects.back());
    m_objects[index]->m_sceneIndex = index;
    m_objects.pop_back(); // destroys the object, its transform and its components
}

void Scene::DestroyImmediate(GameObject& object) {
    // Callbacks run while the object still hangs in the hierarchy; only then is it unlinked. The
    // objects below it need no unlinking, as Free() takes them along.
    DestroyTree(object);
    auto& siblings = object.m_transform.SiblingList();
    std::erase(siblings, &object.m_transform);
    object.m_transform.SiblingsChanged();
    object.m_transform.m_parent = nullptr;
    Free(object);
}

// --- queries ------------------------------------------------------------------

void Scene::CollectTagged(const Transform& t, std::string_view tag, std::vector<GameObject*>& out) {
    GameObject& go = t.GetGameObject();
    // An inactive object has no active descendants, so the whole branch is skipped. This also
    // leaves out templates kept under live parents.
    if (!go.ActiveInHierarchy()) return;
    if (go.CompareTag(tag)) out.push_back(&go);
    for (Transform* child : t.Children()) CollectTagged(*child, tag, out);
}

void Scene::FindGameObjectsWithTag(std::string_view tag, std::vector<GameObject*>& out) const {
    out.clear();
    for (Transform* root : m_roots) CollectTagged(*root, tag, out);
}

namespace {
GameObject* FindActive(const Transform& t, std::string_view name) {
    GameObject& go = t.GetGameObject();
    if (!go.ActiveInHierarchy()) return nullptr; // nothing below is active either
    if (go.Name() == name) return &go;
    for (Transform* child : t.Children())
        if (GameObject* found = FindActive(*child, name)) return found;
    return nullptr;
}
} // namespace

// Returns the first match, parents before children and roots in list order. An object queued by
// Destroy() is still found until it is flushed.
GameObject* Scene::Find(std::string_view name) const {
    for (Transform* root : m_roots)
        if (GameObject* found = FindActive(*root, name)) return found;
    return nullptr;
}

} // namespace engine
