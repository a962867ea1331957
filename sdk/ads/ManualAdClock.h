// A clock for tests: stands still until Advance moves it, then wakes whoever waits.
#pragma once

#include "sdk/ads/AdClock.h"

#include <atomic>
#include <utility>
#include <vector>

namespace sdk {

class ManualAdClock final : public AdClock {
public:
    double Now() const override { return m_now.load(); }
    // Waits for a notification only: the clock moves by Advance, which notifies.
    void WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& wake,
                   double dueSeconds) const override;

    ListenerId AddMoveListener(MoveListener listener) override;
    void RemoveMoveListener(ListenerId id) override;

    // Moves the clock forward and tells every listener. Negative steps are ignored.
    void Advance(double seconds);

private:
    std::atomic<double> m_now{0.0};
    std::mutex m_listenersMutex; // held while listeners run, so removal waits for them
    std::vector<std::pair<ListenerId, MoveListener>> m_listeners;
    ListenerId m_nextId = 1;
};

} // namespace sdk
