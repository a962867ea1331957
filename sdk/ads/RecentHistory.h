// The newest entries of a record that may grow for as long as a run lasts (calls made,
// requests seen), with a count of all entries ever added. A test reads the recent ones;
// an unattended run of many days keeps a bounded amount.
#pragma once

#include <cstddef>
#include <deque>
#include <utility>
#include <vector>

namespace sdk {

template <class T> class RecentHistory {
public:
    explicit RecentHistory(std::size_t capacity) : m_capacity(capacity) {}

    void Push(T item) {
        m_items.push_back(std::move(item));
        if (m_items.size() > m_capacity) m_items.pop_front();
        ++m_total;
    }
    // Everything added since the start or the last Clear, including what has been dropped.
    std::size_t Total() const { return m_total; }
    // The newest entries, oldest first: all of them while fewer than the capacity were added.
    std::vector<T> Items() const { return {m_items.begin(), m_items.end()}; }
    void Clear() {
        m_items.clear();
        m_total = 0;
    }

private:
    std::size_t m_capacity;
    std::deque<T> m_items;
    std::size_t m_total = 0;
};

} // namespace sdk
