/*
 * Refills a bucket when its key is next used, from the time elapsed since, so no timer is needed.
 */
#include "server/RateLimiter.h"

#include <algorithm>
#include <cmath>

namespace server {

RateLimiter::RateLimiter(double ratePerSecond, double burst)
    : m_rate(ratePerSecond), m_burst(std::max(1.0, burst)) {}

int RateLimiter::Take(std::string_view key, Clock::time_point now) {
    if (m_rate <= 0) return 0;
    std::lock_guard lock(m_mutex);
    if (now - m_lastSweep > std::chrono::seconds(10)) Sweep(now);
    auto it = m_buckets.find(key);
    if (it == m_buckets.end()) it = m_buckets.emplace(std::string(key), Bucket{m_burst, now}).first;
    Bucket& bucket = it->second;
    const double elapsed = std::chrono::duration<double>(now - bucket.last).count();
    bucket.tokens = std::min(m_burst, bucket.tokens + elapsed * m_rate);
    bucket.last = now;
    if (bucket.tokens >= 1) {
        bucket.tokens -= 1;
        return 0;
    }
    // Time until one whole token is there: with 0.4 tokens and a rate of 0.1 that is 0.6 / 0.1 = 6
    // seconds.
    return std::max(1, static_cast<int>(std::ceil((1 - bucket.tokens) / m_rate)));
}

void RateLimiter::Sweep(Clock::time_point now) {
    m_lastSweep = now;
    // Burst 20 at rate 5 refills in 4 seconds. After that a forgotten key's new, full bucket
    // equals the old one.
    const double refill = m_burst / m_rate;
    std::erase_if(m_buckets, [&](const auto& entry) {
        return std::chrono::duration<double>(now - entry.second.last).count() > refill;
    });
}

} // namespace server
