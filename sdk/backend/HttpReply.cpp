/*
 * Decides whether and when a failed request is tried again, and turns a reply that stays failed
 * into the error the game sees.
 */
#include "sdk/backend/HttpReply.h"

#include "sdk/backend/Protocol.h"

#include <algorithm>

namespace sdk {

std::optional<std::chrono::milliseconds> RetryPolicy::NextWait(const HttpReply& reply, int attempt) const {
    if (!reply.WorthRetrying() || attempt >= std::max(1, attempts)) return std::nullopt;
    auto backoff = firstBackoff;
    // With the defaults the waits are 500 and 1000 ms and the third try is the last. A Retry-After
    // of 2 s raises the first wait to 2000 ms, one of 60 s is cut to 8000 ms. Stopping at
    // longestWait keeps the doubling from running away.
    for (int i = 1; i < attempt && backoff < longestWait; ++i)
        backoff *= 2;
    return std::min(std::max(backoff, reply.retryAfter), longestWait);
}

BackendError ReplyError(const char* request, const HttpReply& reply) {
    if (reply.status == HttpReply::NoAnswer)
        return MakeBackendError(request, "cannot reach the server", reply.transportError);
    if (reply.status == HttpReply::Garbled)
        return MakeBackendError(request, "bad answer from the server", reply.transportError);
    protocol::ErrorResponse answer;
    std::string ignored;
    const std::string status = "HTTP " + std::to_string(reply.status);
    // Tried before Ok() is looked at, so the server's own reason wins when the body holds one.
    if (protocol::Parse(reply.body, answer, ignored)) return MakeBackendError(request, answer.error, status);
    if (reply.Ok()) return MakeBackendError(request, "bad answer from the server", status);
    return MakeBackendError(request, "server answered " + std::to_string(reply.status), status);
}

} // namespace sdk
