// The time an ad network runs on: the steady clock in the game, a manual clock
// that tests step. The network's worker waits on it for its next timed task.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

namespace sdk {

class AdClock {
public:
    using MoveListener = std::function<void()>;
    using ListenerId = std::uint64_t;

    virtual ~AdClock() = default;

    // Seconds since the clock's own start. Any thread; never blocks.
    virtual double Now() const = 0;

    // Blocks the caller, releasing `lock`, until `wake` is notified or the clock may
    // have reached `dueSeconds`. May return early; callers check again.
    virtual void WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& wake,
                           double dueSeconds) const = 0;

    // Clocks that jump when told to call their listeners after each move, so that
    // waiters can look again. Listeners must not call back into the clock.
    virtual ListenerId AddMoveListener(MoveListener listener) {
        (void)listener;
        return 0;
    }
    // Once it returns, the listener is not running and never runs again.
    virtual void RemoveMoveListener(ListenerId id) { (void)id; }
};

} // namespace sdk
