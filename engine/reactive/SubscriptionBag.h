// A set of subscriptions disposed together (when the bag is disposed or destroyed).
#pragma once

#include "engine/reactive/Subscription.h"

#include <cstddef>
#include <vector>

namespace engine {

class SubscriptionBag {
public:
    SubscriptionBag() = default;
    SubscriptionBag(const SubscriptionBag&) {} // a copy starts empty
    SubscriptionBag& operator=(const SubscriptionBag&) = delete;
    ~SubscriptionBag() { Dispose(); }

    void Add(Subscription s) { m_items.push_back(std::move(s)); }
    SubscriptionBag& operator+=(Subscription s) {
        Add(std::move(s));
        return *this;
    }
    void Dispose() {
        // Disposing may run code that adds to the bag; take the items out first.
        std::vector<Subscription> items;
        items.swap(m_items);
        for (auto& s : items) s.Dispose();
    }
    size_t Size() const { return m_items.size(); }

private:
    std::vector<Subscription> m_items;
};

} // namespace engine
