// One HTTP answer of eggtower-server as both clients of it see it (the desktop's
// cpp-httplib one and the browser's fetch one), and the rules they share: which answers
// are worth another try, how long to wait before it, and the error a failed answer
// hands the game.
#pragma once

#include "sdk/backend/BackendClient.h"

#include <chrono>
#include <optional>
#include <string>

namespace sdk {

struct HttpReply {
    static constexpr int NoAnswer = 0;  // the server could not be reached or did not answer in time
    static constexpr int Garbled = -1;  // a 2xx whose body is not the protocol's

    int status = NoAnswer;
    std::string body;
    std::string transportError; // why no answer came, or what was wrong with the body
    std::chrono::milliseconds roundTrip{0};
    std::chrono::milliseconds retryAfter{0};

    bool Ok() const { return status >= 200 && status < 300; }
    bool WorthRetrying() const { return status == NoAnswer || status == 429 || status >= 500; }
};

// Tries per request and the waits between them.
struct RetryPolicy {
    int attempts = 3;                            // the first included
    std::chrono::milliseconds firstBackoff{500}; // before the second try; doubles
    std::chrono::milliseconds longestWait{8000}; // cap on a back-off or a Retry-After

    // The wait before the next try after `attempt` tries (1 = after the first), or
    // nullopt when there is none: the answer is final or the tries are spent.
    std::optional<std::chrono::milliseconds> NextWait(const HttpReply& reply, int attempt) const;
};

// The error a failed reply hands its callback: "cannot reach the server", "bad answer
// from the server", the server's own reason, or "server answered <status>".
BackendError ReplyError(const char* request, const HttpReply& reply);

} // namespace sdk
