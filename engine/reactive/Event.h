// A multicast callback. Handlers run in subscription order. While an event is being
// raised, handlers may subscribe and unsubscribe: a raise calls the handlers that
// were subscribed when it began, skipping any removed before their turn; handlers
// added during a raise are first called by the next raise. A handler may even destroy
// the event (with the object that owns it): the raise then stops. Raising with no
// subscribers does nothing. Raising does not allocate.
#pragma once

#include "engine/reactive/Subscription.h"

#include <functional>
#include <memory>
#include <vector>

namespace engine {

template <class... Args>
class Event final : public SubscriptionSource {
public:
    using Handler = std::function<void(Args...)>;

    Event() = default;
    Event(const Event&) {} // a copy (of a copied component) starts without subscribers
    Event& operator=(const Event&) = delete;
    ~Event() {
        for (auto& slot : m_slots) Orphan(slot.get());
        // Destroyed by a handler: the handlers (one is still running) live on until the raise is over.
        if (m_raise) {
            m_raise->destroyed = true;
            m_raise->kept = std::move(m_slots);
        }
    }

    [[nodiscard]] Subscription Subscribe(Handler handler) {
        auto slot = std::make_unique<Slot>();
        slot->handler = std::move(handler);
        SubscriptionSlot* raw = slot.get();
        m_slots.push_back(std::move(slot));
        return Attach(this, raw);
    }

    template <class... A>
    void Raise(A&&... args) {
        const size_t n = m_slots.size();
        ++m_raising;
        RaiseState state{m_raise};
        m_raise = &state;
        for (size_t i = 0; i < n; ++i) {
            Slot* slot = m_slots[i].get(); // stable even if the vector grows meanwhile
            if (slot->alive) slot->handler(args...);
            if (state.destroyed) { // this event is gone: touch nothing of it
                if (state.outer) {
                    state.outer->destroyed = true;
                    state.outer->kept = std::move(state.kept);
                }
                return;
            }
        }
        m_raise = state.outer;
        if (--m_raising == 0 && m_dead > 0) Compact();
    }

    bool HasSubscribers() const { return m_slots.size() > m_dead; }
    size_t SubscriberCount() const { return m_slots.size() - m_dead; }

    void Unsubscribe(SubscriptionSlot* slot) override {
        if (!slot->alive) return;
        slot->alive = false;
        ++m_dead;
        // A handler may be removing itself while it runs: free it only after the raise.
        if (m_raising == 0) Compact();
    }

private:
    template <class>
    friend class ObservableValue;
    // The slot of the latest subscription, for a handler that ends its own subscription.
    SubscriptionSlot* LastSlot() const { return m_slots.back().get(); }

    struct Slot : SubscriptionSlot {
        Handler handler;
    };
    // One raise in progress (raises nest when a handler raises the event again).
    struct RaiseState {
        RaiseState* outer;
        bool destroyed = false;
        std::vector<std::unique_ptr<Slot>> kept;
    };
    void Compact() {
        std::erase_if(m_slots, [](const std::unique_ptr<Slot>& s) { return !s->alive; });
        m_dead = 0;
    }
    std::vector<std::unique_ptr<Slot>> m_slots;
    size_t m_dead = 0;
    int m_raising = 0;
    RaiseState* m_raise = nullptr; // the innermost raise in progress
};

} // namespace engine
