// The steady clock for ad networks.
#include "sdk/ads/SteadyAdClock.h"

namespace sdk {

SteadyAdClock::SteadyAdClock() : m_start(std::chrono::steady_clock::now()) {}

double SteadyAdClock::Now() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
}

void SteadyAdClock::WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& wake,
                              double dueSeconds) const {
    // Counts from the same m_start as Now(), so 1.5 means one and a half seconds after
    // construction.
    const auto due = m_start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                   std::chrono::duration<double>(dueSeconds));
    // May also return early, on a notification or spuriously, so callers must check the time
    // again.
    wake.wait_until(lock, due);
}

} // namespace sdk
