/*
 * Collects work under a mutex and runs it outside the lock, so an item can post more work without
 * deadlocking.
 */
#include "engine/loop/MainThreadQueue.h"

namespace engine {

void MainThreadQueue::Post(Work work) {
    std::lock_guard lock(m_mutex);
    m_pending.push_back(std::move(work));
}

int MainThreadQueue::Drain() {
    {
        std::lock_guard lock(m_mutex);
        if (m_pending.empty()) return 0;
        m_running.swap(m_pending);
    }
    int n = 0;
    for (auto& work : m_running) {
        // An empty function is skipped but still counted.
        if (work) work();
        ++n;
    }
    m_running.clear();
    return n;
}

bool MainThreadQueue::Empty() const {
    std::lock_guard lock(m_mutex);
    return m_pending.empty();
}

} // namespace engine
