/*
 * Carries requests to an HTTP server on one worker thread and brings the answers back to the main
 * thread. Public methods wrap their work in a job; RunWorker takes the jobs in order, and each
 * goes through Call, which repeats CallOnce as the retry policy allows and renews a rejected
 * session through LoginNow. The parsed result or a BackendError returns through Deliver. The token
 * and the last login belong to the worker and m_loggedIn to the main thread, so they do without
 * the mutex, which guards the job queue and the stop flag.
 */
#include "sdk/backend/HttpBackendClient.h"

#include "engine/loop/MainThreadQueue.h"
#include "sdk/backend/Protocol.h"

#include <httplib.h>

#include <algorithm>
#include <charconv>

namespace sdk {

namespace {

ServerTime ToServerTime(std::int64_t ms) { return ServerTime(std::chrono::milliseconds(ms)); }

// Reads the header only as a whole number of seconds: 120 gives 120000 ms, while a date, a
// negative number, trailing text or a value too large for int gives zero, which leaves NextWait
// with its own back-off.
std::chrono::milliseconds RetryAfterOf(const httplib::Result& result) {
    if (!result || !result->has_header("Retry-After")) return std::chrono::milliseconds(0);
    const std::string value = result->get_header_value("Retry-After");
    int seconds = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), seconds);
    if (error != std::errc() || end != value.data() + value.size() || seconds < 0) return std::chrono::milliseconds(0);
    return std::chrono::seconds(seconds);
}

} // namespace

HttpBackendClient::HttpBackendClient(engine::MainThreadQueue& queue, HttpBackendOptions options)
    : m_queue(queue), m_options(std::move(options)) {
    // Started in the body, when the members the worker uses have been constructed.
    m_thread = std::thread([this] { RunWorker(); });
}

// The order matters: m_alive goes false first so that answers already queued do nothing, then the
// worker is told to stop and joined, since it uses this object's members until it returns. The
// join waits for an HTTP call under way, but a pause between tries is cut short.
HttpBackendClient::~HttpBackendClient() {
    *m_alive = false;
    {
        // Changed under the lock, or the worker could find the flag false, miss the notification
        // and then sleep for good.
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_jobs.clear();
    }
    m_wake.notify_all();
    m_thread.join();
}

void HttpBackendClient::Enqueue(Job job) {
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    // The worker may be pausing between tries and not waiting for a job; it then wakes, finds
    // m_stopping false and goes on with its pause.
    m_wake.notify_all();
}

void HttpBackendClient::Deliver(std::function<void()> answer) {
    // Copies the shared flag and not this, so the check still works once the client is destroyed.
    // The destructor must run on the main thread as well, or the client could vanish between the
    // check and the answer.
    m_queue.Post([alive = m_alive, answer = std::move(answer)] {
        if (*alive) answer();
    });
}

void HttpBackendClient::RunWorker() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            // Tested before a job is taken, so stopping wins over work still waiting.
            if (m_stopping) return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        // Runs with the mutex released: Call locks it again for its pauses, and Enqueue must not
        // hold up the main thread for the length of a request.
        job();
    }
}

HttpReply HttpBackendClient::CallOnce(const char* method, const char* path, const std::string& body,
                                                     bool authenticated) {
    // A new client for each try, so no connection is carried from one to the next.
    httplib::Client client(m_options.baseUrl);
    client.set_connection_timeout(m_options.connectTimeout);
    client.set_read_timeout(m_options.readTimeout);
    client.set_write_timeout(m_options.readTimeout);
    client.set_tcp_nodelay(true); // headers and body go out together, not 40 ms apart
    httplib::Headers headers;
    if (authenticated) headers.emplace("Authorization", std::string(protocol::BearerPrefix) + m_token);
    // Timed around this single try, connecting included, so earlier tries and pauses do not count
    // in roundTrip.
    const auto start = std::chrono::steady_clock::now();
    // string_view compares the text, where two char pointers would compare addresses. A method
    // other than GET or PUT is sent as POST.
    httplib::Result result = std::string_view(method) == "GET" ? client.Get(path, headers)
                             : std::string_view(method) == "PUT"
                                 ? client.Put(path, headers, body, "application/json")
                                 : client.Post(path, headers, body, "application/json");
    HttpReply reply;
    reply.roundTrip =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    if (!result) {
        // status keeps its initial NoAnswer, which WorthRetrying accepts and ReplyError reports as
        // a server that cannot be reached.
        reply.transportError = httplib::to_string(result.error());
        return reply;
    }
    reply.status = result->status;
    reply.body = std::move(result->body);
    reply.retryAfter = RetryAfterOf(result);
    return reply;
}

HttpReply HttpBackendClient::Call(const char* method, const char* path, const std::string& body,
                                                 bool authenticated) {
    const RetryPolicy policy{m_options.attempts, m_options.firstBackoff, m_options.longestWait};
    // Used for the first round and again after a renewal, so each round has the full number of
    // tries.
    auto tryAll = [&] {
        HttpReply reply;
        for (int attempt = 1;; ++attempt) {
            reply = CallOnce(method, path, body, authenticated);
            const auto wait = policy.NextWait(reply, attempt);
            if (!wait) return reply;
            std::unique_lock lock(m_mutex);
            // True only when the client is stopping, and the last reply is then returned as it is;
            // when the time runs out it is false and the next try follows.
            if (m_wake.wait_for(lock, *wait, [this] { return m_stopping; })) return reply;
        }
    };
    HttpReply reply = tryAll();
    // Without an earlier login there is no identity to renew with and the 401 is returned. The
    // renewal calls Call with authenticated false, so it cannot start another renewal.
    if (reply.status == 401 && authenticated && m_lastLogin) {
        // The session expired (or the server forgot it): log in again once, then retry.
        if (LoginNow(*m_lastLogin).Ok()) reply = tryAll();
    }
    return reply;
}

// Keeps the token and the identity only once the answer has parsed; a failed login leaves those of
// the previous session in place.
HttpReply HttpBackendClient::LoginNow(const protocol::LoginRequest& login) {
    HttpReply reply = Call("POST", protocol::LoginPath, protocol::Dump(login), false);
    if (!reply.Ok()) return reply;
    protocol::LoginResponse answer;
    std::string error;
    if (!protocol::Parse(reply.body, answer, error)) {
        // Turns a 2xx into a failure, so that callers can go by Ok() alone.
        reply.status = HttpReply::Garbled;
        reply.transportError = error;
        return reply;
    }
    m_token = answer.sessionToken;
    m_lastLogin = login;
    return reply;
}

void HttpBackendClient::Login(const char* request, protocol::LoginRequest login, OnSuccess onSuccess,
                              OnError onError) {
    std::string error;
    // Converting to the protocol's JSON and back applies FromJson's checks to the request. ToJson
    // has finished reading login before FromJson writes to it.
    if (!protocol::FromJson(protocol::ToJson(login), login, error)) {
        // Refused before it leaves the device, with the reason the server would give.
        Deliver([onError = std::move(onError), e = MakeBackendError(request, error)] { onError(e); });
        return;
    }
    // mutable lets the job move the callbacks on into Deliver, which holds because a job runs once
    // and takes one branch.
    Enqueue([this, request, login = std::move(login), onSuccess = std::move(onSuccess),
             onError = std::move(onError)]() mutable {
        const HttpReply reply = LoginNow(login);
        if (reply.Ok()) {
            Deliver([this, onSuccess = std::move(onSuccess)] {
                // Set inside the delivered closure, which keeps m_loggedIn on the main thread; a
                // GetServerTime asked before this runs is refused.
                m_loggedIn = true;
                onSuccess();
            });
        } else {
            Deliver([onError = std::move(onError), e = ReplyError(request, reply)] { onError(e); });
        }
    });
}

void HttpBackendClient::LoginWithAndroidDeviceId(const std::string& titleId, const std::string& deviceId,
                                                 bool createAccount, OnSuccess onSuccess, OnError onError) {
    Login("LoginWithAndroidDeviceId",
          {std::string(protocol::AndroidKind), deviceId, titleId.empty() ? m_options.titleId : titleId, createAccount},
          std::move(onSuccess), std::move(onError));
}

void HttpBackendClient::LoginWithIOSDeviceId(const std::string& titleId, const std::string& deviceId,
                                             bool createAccount, OnSuccess onSuccess, OnError onError) {
    Login("LoginWithIOSDeviceId",
          {std::string(protocol::IOSKind), deviceId, titleId.empty() ? m_options.titleId : titleId, createAccount},
          std::move(onSuccess), std::move(onError));
}

void HttpBackendClient::LoginWithCustomId(const std::string& customId, bool createAccount, OnSuccess onSuccess,
                                          OnError onError) {
    Login("LoginWithCustomId", {std::string(protocol::CustomKind), customId, m_options.titleId, createAccount},
          std::move(onSuccess), std::move(onError));
}

void HttpBackendClient::GetServerTime(OnTime onTime, OnError onError) {
    if (!m_loggedIn) {
        Deliver([onError = std::move(onError)] {
            onError(MakeBackendError("GetServerTime", std::string(NotLoggedIn)));
        });
        return;
    }
    Enqueue([this, onTime = std::move(onTime), onError = std::move(onError)]() mutable {
        const HttpReply reply = Call("GET", protocol::TimePath, {}, true);
        protocol::TimeResponse answer;
        std::string error;
        if (reply.Ok() && protocol::Parse(reply.body, answer, error)) {
            // Takes the server to have read its clock midway: an answer of 10000 ms after a 200 ms
            // round trip gives 10100 ms.
            const auto time = ToServerTime(answer.serverTimeMs) + reply.roundTrip / 2;
            Deliver([onTime = std::move(onTime), time] { onTime(time); });
            return;
        }
        // A 2xx gets here only when its body did not parse.
        BackendError e = reply.Ok() ? MakeBackendError("GetServerTime", "bad answer from the server", error)
                                    : ReplyError("GetServerTime", reply);
        Deliver([onError = std::move(onError), e = std::move(e)] { onError(e); });
    });
}

void HttpBackendClient::SendEvents(protocol::EventsRequest events, OnSent onSent, OnError onError) {
    // Turned into JSON on the calling thread, so the job carries plain text. m_loggedIn is not
    // checked: a job queued behind a login still under way finds the token that login stored.
    Enqueue([this, body = protocol::Dump(events), onSent = std::move(onSent), onError = std::move(onError)]() mutable {
        const HttpReply reply = Call("POST", protocol::EventsPath, body, true);
        protocol::EventsResponse answer;
        std::string error;
        if (reply.Ok() && protocol::Parse(reply.body, answer, error)) {
            Deliver([onSent = std::move(onSent), n = answer.accepted] { onSent(n); });
            return;
        }
        BackendError e = reply.Ok() ? MakeBackendError("SendEvents", "bad answer from the server", error)
                                    : ReplyError("SendEvents", reply);
        Deliver([onError = std::move(onError), e = std::move(e)] { onError(e); });
    });
}

void HttpBackendClient::GetSave(OnSave onSave, OnError onError) {
    Enqueue([this, onSave = std::move(onSave), onError = std::move(onError)]() mutable {
        const HttpReply reply = Call("GET", protocol::SavePath, {}, true);
        protocol::SaveState answer;
        std::string error;
        if (reply.Ok() && protocol::Parse(reply.body, answer, error)) {
            // The closure owns the parsed save and lends it to onSave; a callback that needs it
            // longer must copy it.
            Deliver([onSave = std::move(onSave), answer = std::move(answer)] { onSave(answer); });
            return;
        }
        BackendError e = reply.Ok() ? MakeBackendError("GetSave", "bad answer from the server", error)
                                    : ReplyError("GetSave", reply);
        Deliver([onError = std::move(onError), e = std::move(e)] { onError(e); });
    });
}

void HttpBackendClient::PutSave(protocol::SavePutRequest save, OnSaved onSaved, OnConflict onConflict,
                                OnError onError) {
    Enqueue([this, body = protocol::Dump(save), onSaved = std::move(onSaved), onConflict = std::move(onConflict),
             onError = std::move(onError)]() mutable {
        const HttpReply reply = Call("PUT", protocol::SavePath, body, true);
        std::string error;
        if (reply.Ok()) {
            protocol::SavePutResponse answer;
            if (protocol::Parse(reply.body, answer, error)) {
                Deliver([onSaved = std::move(onSaved), r = answer.revision] { onSaved(r); });
                return;
            }
        } else if (reply.status == 409) {
            protocol::ErrorResponse answer;
            // A 409 counts as a conflict only when it names the newer revision; without one
            // onConflict would have nothing to report, so onError is called.
            if (protocol::Parse(reply.body, answer, error) && answer.revision) {
                Deliver([onConflict = std::move(onConflict), r = *answer.revision] { onConflict(r); });
                return;
            }
        }
        BackendError e = reply.Ok() || reply.status == 409
                             ? MakeBackendError("PutSave", "bad answer from the server", error)
                             : ReplyError("PutSave", reply);
        Deliver([onError = std::move(onError), e = std::move(e)] { onError(e); });
    });
}

} // namespace sdk
