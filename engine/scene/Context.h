// The state of one running session: its engine and scene, and slots in which the
// layers above keep what is theirs for the session (cached singletons, installed
// services, shared events). A scene owns its context; two sessions in one process
// each have their own and never see each other's state.
//
// Code that has no object at hand (the static Instance() facades) reaches the
// current context: the innermost Use scope on this thread (the engine opens one for
// each frame and notification, a session while it builds and ends), else the most
// recently created context still alive, else the thread's default context, which
// has no engine and no scene and holds what is installed before any session exists.
#pragma once

#include "engine/scene/Object.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <vector>

namespace engine {

class Engine;
class Scene;

// A slot type for a cached scene singleton (see FindCached).
template <class T>
struct CachedObject {
    Ref<T> ref;
};

class Context {
public:
    Context(Engine* engine, Scene* scene);
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;
    ~Context();

    Engine* GetEngine() const { return m_engine; }
    Scene* GetScene() const { return m_scene; }

    // The session's value of type T, made on first use; it lives as long as the context.
    template <class T>
    T& Get() {
        const size_t id = IdOf<T>();
        if (id >= m_slots.size()) m_slots.resize(id + 1);
        if (!m_slots[id]) m_slots[id] = std::make_unique<Slot<T>>();
        return static_cast<Slot<T>&>(*m_slots[id]).value;
    }
    // The value if it was made, or null.
    template <class T>
    T* Find() const {
        const size_t id = IdOf<T>();
        return id < m_slots.size() && m_slots[id] ? &static_cast<Slot<T>&>(*m_slots[id]).value : nullptr;
    }
    // Ends the value; the next Get() makes a new one.
    template <class T>
    void Reset() {
        const size_t id = IdOf<T>();
        if (id < m_slots.size()) m_slots[id].reset();
    }
    // The scene's single active T, found on first use and again once it is gone.
    // (Defined in Scene.h.)
    template <class T>
    T* FindCached();

    static Context& Current();
    // The context of this thread when no session is current.
    static Context& Default();

    // Makes a context current on this thread for the scope's lifetime.
    class Use {
    public:
        explicit Use(Context& context);
        Use(const Use&) = delete;
        ~Use();

    private:
        Context* m_context;
    };

private:
    struct SlotBase {
        virtual ~SlotBase() = default;
    };
    template <class T>
    struct Slot final : SlotBase {
        T value{};
    };
    static size_t NextId();
    template <class T>
    static size_t IdOf() {
        static const size_t id = NextId();
        return id;
    }

    Engine* m_engine;
    Scene* m_scene;
    std::vector<std::unique_ptr<SlotBase>> m_slots;
    bool m_registered;
};

} // namespace engine
