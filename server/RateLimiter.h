// Token buckets per key (a client address, a session token's hash): each key may make
// `ratePerSecond` requests a second on average and `burst` at once. Thread-safe. Keys
// idle long enough to have refilled are forgotten, so memory stays bounded by the keys
// active within the last few seconds.
#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace server {

class RateLimiter {
public:
    using Clock = std::chrono::steady_clock;

    // A rate of 0 lets everything through.
    RateLimiter(double ratePerSecond, double burst);

    // 0 when the request may go ahead (and is counted), else the whole seconds to wait.
    int Take(std::string_view key, Clock::time_point now = Clock::now());

private:
    struct Bucket {
        double tokens;
        Clock::time_point last;
    };
    void Sweep(Clock::time_point now);

    double m_rate;
    double m_burst;
    std::mutex m_mutex;
    // Looked up by string_view: a request for a known key allocates nothing.
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
    };
    std::unordered_map<std::string, Bucket, KeyHash, std::equal_to<>> m_buckets;
    Clock::time_point m_lastSweep{};
};

} // namespace server
