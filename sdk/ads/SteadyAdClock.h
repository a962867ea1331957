// The real clock for ad networks: std::chrono::steady_clock, counted from creation.
#pragma once
// Private to sdk: only its own files include this header.

#include "sdk/ads/AdClock.h"

#include <chrono>

namespace sdk {

class SteadyAdClock final : public AdClock {
public:
    SteadyAdClock();

    double Now() const override;
    void WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& wake,
                   double dueSeconds) const override;

private:
    std::chrono::steady_clock::time_point m_start;
};

} // namespace sdk
