// A value that tells its subscribers about changes. A new subscriber receives the
// current value at once, then every change; assigning an equal value notifies
// nobody. ReadOnlyObservable is the view handed to those who may only watch.
#pragma once

#include "engine/reactive/Event.h"

namespace engine {

template <class T>
class ReadOnlyObservable;

template <class T>
class ObservableValue {
public:
    using Handler = std::function<void(const T&)>;

    explicit ObservableValue(T initial = T{}) : m_value(initial) {}
    ObservableValue(const ObservableValue& o) : m_value(o.m_value) {} // copies the value, not the subscribers
    ObservableValue& operator=(const ObservableValue&) = delete;

    const T& Value() const { return m_value; }
    void SetValue(const T& value) {
        if (value == m_value) return;
        m_value = value;
        m_changed.Raise(m_value);
    }

    [[nodiscard]] Subscription Subscribe(Handler handler) {
        Handler copy = handler;
        Subscription s = m_changed.Subscribe(std::move(handler));
        copy(m_value);
        return s;
    }

    // Calls handler once, with the first value (the current one included) that
    // satisfies pred, then ends the subscription by itself.
    template <class Pred>
    [[nodiscard]] Subscription SubscribeFirst(Pred pred, std::function<void(const T&)> handler) {
        if (pred(m_value)) {
            handler(m_value);
            return {};
        }
        // The handler ends its own subscription: it knows its slot, and the caller's handle
        // (wherever it has moved) is told through the slot.
        auto slot = std::make_shared<SubscriptionSlot*>(nullptr);
        Subscription s = m_changed.Subscribe([this, pred, handler = std::move(handler), slot](const T& v) {
            SubscriptionSlot* mine = *slot;
            if (!mine || !pred(v)) return;
            *slot = nullptr;
            if (mine->handle)
                mine->handle->Dispose();
            else
                m_changed.Unsubscribe(mine); // the handle was released
            handler(v); // still alive: the event frees removed handlers after the raise
        });
        *slot = m_changed.LastSlot();
        return s;
    }

    ReadOnlyObservable<T> AsReadOnly() const;

private:
    T m_value;
    Event<const T&> m_changed;
};

template <class T>
class ReadOnlyObservable {
public:
    explicit ReadOnlyObservable(const ObservableValue<T>& source) : m_source(const_cast<ObservableValue<T>*>(&source)) {}
    const T& Value() const { return m_source->Value(); }
    [[nodiscard]] Subscription Subscribe(typename ObservableValue<T>::Handler handler) const {
        return m_source->Subscribe(std::move(handler));
    }
    template <class Pred>
    [[nodiscard]] Subscription SubscribeFirst(Pred pred, std::function<void(const T&)> handler) const {
        return m_source->SubscribeFirst(pred, std::move(handler));
    }

private:
    ObservableValue<T>* m_source;
};

template <class T>
ReadOnlyObservable<T> ObservableValue<T>::AsReadOnly() const {
    return ReadOnlyObservable<T>(*this);
}

} // namespace engine
