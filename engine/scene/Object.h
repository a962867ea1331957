// The base of everything that lives in a scene (objects and their components), and
// Ref<T>, the weak reference that reads as gone from the moment its target is removed.
// Liveness is tracked by slot and generation in a process-wide table (main thread).
#pragma once

#include <cassert>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace engine {

namespace detail {
// The generation of every slot, read by liveness checks (main thread).
inline std::vector<uint32_t>* g_objectGenerations = nullptr;
} // namespace detail

class Object {
public:
    Object(const Object&) : Object() {} // a copy is a new object with its own identity
    Object& operator=(const Object&) { return *this; }
    virtual ~Object();

    uint32_t Slot() const { return m_slot; }
    uint32_t Generation() const { return m_generation; }
    // True while the object is registered (not yet removed).
    static bool IsAlive(uint32_t slot, uint32_t generation) {
        const std::vector<uint32_t>* g = detail::g_objectGenerations;
        return g && slot < g->size() && (*g)[slot] == generation;
    }

protected:
    Object();

private:
    uint32_t m_slot;
    uint32_t m_generation;
};

// A weak reference to an Object (or a subclass). Copyable; never owns.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { Reset(target); }
    Ref(T& target) { Reset(&target); }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) {
        Reset(o.Get());
    }

    void Reset(T* target = nullptr) {
        m_ptr = target;
        if (target) {
            const Object* o = target;
            m_slot = o->Slot();
            m_generation = o->Generation();
        }
    }
    // A reference that was ever set holds a slot of the table (which never shrinks), so
    // only the generation is compared.
    T* Get() const { return (m_ptr && (*detail::g_objectGenerations)[m_slot] == m_generation) ? m_ptr : nullptr; }
    bool Alive() const { return Get() != nullptr; }
    explicit operator bool() const { return Alive(); }
    T* operator->() const {
        T* p = Get();
        assert(p && "dereferencing a reference whose object is gone");
        return p;
    }
    T& operator*() const { return *operator->(); }
    bool operator==(const Ref& o) const { return Get() == o.Get(); }
    bool operator==(const T* p) const { return Get() == p; }
    // The raw pointer, even if gone: for identity comparisons and remapping only.
    T* Raw() const { return m_ptr; }

private:
    T* m_ptr = nullptr;
    uint32_t m_slot = 0;
    uint32_t m_generation = 0;
};

} // namespace engine
