// A handle on a subscription: disposing it (or destroying it) ends the subscription.
// Handles and their sources know each other, so either may go first: a handle whose
// source is gone does nothing when disposed. No reference counting.
#pragma once

#include <utility>

namespace engine {

class Subscription;

// One entry in a source's list of subscribers; lives at a stable address.
struct SubscriptionSlot {
    Subscription* handle = nullptr;
    bool alive = true;
};

// Anything a handle can end a subscription with: events, timers, routines.
class SubscriptionSource {
public:
    virtual void Unsubscribe(SubscriptionSlot* slot) = 0;

protected:
    ~SubscriptionSource() = default;
    // Called by a source that dies while handles still point at it.
    static void Orphan(SubscriptionSlot* slot);
    static Subscription Attach(SubscriptionSource* source, SubscriptionSlot* slot);
};

class Subscription {
public:
    Subscription() = default;
    ~Subscription() { Dispose(); }
    Subscription(Subscription&& o) noexcept { Take(o); }
    Subscription& operator=(Subscription&& o) noexcept {
        if (this != &o) {
            Dispose();
            Take(o);
        }
        return *this;
    }
    // A copy is an empty handle: a copied component starts with no subscriptions.
    Subscription(const Subscription&) noexcept {}
    Subscription& operator=(const Subscription& o) noexcept {
        if (this != &o) Dispose();
        return *this;
    }

    void Dispose() {
        if (m_source) {
            auto* source = std::exchange(m_source, nullptr);
            m_slot->handle = nullptr;
            source->Unsubscribe(std::exchange(m_slot, nullptr));
        }
    }
    bool Active() const { return m_source != nullptr && m_slot->alive; }
    // Lets the subscription live as long as its source; the handle forgets it.
    void Release() {
        if (m_slot) m_slot->handle = nullptr;
        m_source = nullptr;
        m_slot = nullptr;
    }

private:
    friend class SubscriptionSource;
    // A live handle: returned as a prvalue, this is already the caller's object. GCC cannot
    // see that a move (Take) re-points the slot when the caller's object is a temporary.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdangling-pointer"
#endif
    Subscription(SubscriptionSource* source, SubscriptionSlot* slot) : m_source(source), m_slot(slot) {
        slot->handle = this;
    }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
    void Take(Subscription& o) {
        m_source = std::exchange(o.m_source, nullptr);
        m_slot = std::exchange(o.m_slot, nullptr);
        if (m_slot) m_slot->handle = this;
    }
    SubscriptionSource* m_source = nullptr;
    SubscriptionSlot* m_slot = nullptr;
};

inline void SubscriptionSource::Orphan(SubscriptionSlot* slot) {
    if (slot->handle) {
        slot->handle->m_source = nullptr;
        slot->handle->m_slot = nullptr;
        slot->handle = nullptr;
    }
}

inline Subscription SubscriptionSource::Attach(SubscriptionSource* source, SubscriptionSlot* slot) {
    return Subscription(source, slot); // guaranteed elision keeps the back pointer valid; moves update it
}

} // namespace engine
