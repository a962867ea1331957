// The one thread-safe entry into the game: other threads post work here, and the
// frame drains it on the main thread at its start, in the order posted.
#pragma once

#include <functional>
#include <mutex>
#include <vector>

namespace engine {

class MainThreadQueue {
public:
    using Work = std::function<void()>;

    // Any thread.
    void Post(Work work);
    // Main thread: runs everything posted before the call; work posted while
    // draining waits for the next drain. Returns how many items ran.
    int Drain();
    bool Empty() const;

private:
    mutable std::mutex m_mutex;
    std::vector<Work> m_pending;
    std::vector<Work> m_running; // kept to reuse its capacity
};

} // namespace engine
