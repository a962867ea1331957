// The hand-stepped clock for tests.
#include "sdk/ads/ManualAdClock.h"

#include <algorithm>

namespace sdk {

// Keeps a time that moves only when Advance is called, which then runs the listeners so that they
// can wake waiting threads. WaitUntil returns after one wake, due or not, so its caller must check
// the time again.
void ManualAdClock::WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& wake,
                              double dueSeconds) const {
    if (Now() >= dueSeconds) return;
    wake.wait(lock);
}

AdClock::ListenerId ManualAdClock::AddMoveListener(MoveListener listener) {
    std::lock_guard lock(m_listenersMutex);
    const ListenerId id = m_nextId++;
    m_listeners.emplace_back(id, std::move(listener));
    return id;
}

void ManualAdClock::RemoveMoveListener(ListenerId id) {
    std::lock_guard lock(m_listenersMutex);
    std::erase_if(m_listeners, [id](const auto& entry) { return entry.first == id; });
}

void ManualAdClock::Advance(double seconds) {
    if (seconds <= 0.0) return;
    std::lock_guard lock(m_listenersMutex);
    // Stored before the listeners run, so a thread they wake reads the new time.
    m_now.store(m_now.load() + seconds);
    for (const auto& entry : m_listeners)
        entry.second();
}

} // namespace sdk
