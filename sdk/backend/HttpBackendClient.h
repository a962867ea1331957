// The client of eggtower-server for the desktop: each request runs on a worker thread
// of its own (cpp-httplib), with connect and read timeouts and a few retries with
// doubling back-off when the server cannot be reached, is busy (429, honouring
// Retry-After within bounds) or fails (5xx). Every answer, success or error, reaches
// the game through the engine's main-thread queue. A garbled answer is an error, never
// a crash. Requests run one at a time, in the order asked.
//
// Beyond the game's BackendClient it carries the analytics batches and the cloud save.
#pragma once

#include "sdk/backend/BackendClient.h"
#include "sdk/backend/HttpReply.h"
#include "sdk/backend/ProtocolBodies.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace engine {
class MainThreadQueue;
}

namespace sdk {

struct HttpBackendOptions {
    std::string baseUrl = "http://127.0.0.1:8080"; // scheme, host and port
    std::string titleId = "EGGT0";
    std::chrono::milliseconds connectTimeout{3000};
    std::chrono::milliseconds readTimeout{5000};
    int attempts = 3;                              // tries per request, the first included
    std::chrono::milliseconds firstBackoff{500};   // wait before the second try; doubles
    std::chrono::milliseconds longestWait{8000};   // cap on a back-off or a Retry-After
};

class HttpBackendClient final : public BackendClient {
public:
    using OnSave = std::function<void(const protocol::SaveState&)>;
    using OnSaved = std::function<void(std::int64_t revision)>;
    using OnConflict = std::function<void(std::int64_t newerRevision)>;
    using OnSent = std::function<void(std::int64_t accepted)>;

    HttpBackendClient(engine::MainThreadQueue& queue, HttpBackendOptions options);
    // Stops the worker after the request under way (its answer is dropped, as are
    // requests still waiting).
    ~HttpBackendClient() override;
    HttpBackendClient(const HttpBackendClient&) = delete;
    HttpBackendClient& operator=(const HttpBackendClient&) = delete;

    std::string TitleId() const override { return m_options.titleId; }

    void LoginWithAndroidDeviceId(const std::string& titleId, const std::string& deviceId, bool createAccount,
                                  OnSuccess onSuccess, OnError onError) override;
    void LoginWithIOSDeviceId(const std::string& titleId, const std::string& deviceId, bool createAccount,
                              OnSuccess onSuccess, OnError onError) override;
    void LoginWithCustomId(const std::string& customId, bool createAccount, OnSuccess onSuccess,
                           OnError onError) override;
    // The server's time, corrected by half the round trip. An expired session is
    // renewed once by logging in again with the last login's identity.
    void GetServerTime(OnTime onTime, OnError onError) override;

    // A batch of analytics events (at most MaxEventsPerBatch).
    void SendEvents(protocol::EventsRequest events, OnSent onSent, OnError onError);
    // The server's newest save (revision 0 when it holds none).
    void GetSave(OnSave onSave, OnError onError);
    // Writes a save grown from `baseRevision`; a newer save on the server refuses it
    // and onConflict learns that save's revision.
    void PutSave(protocol::SavePutRequest save, OnSaved onSaved, OnConflict onConflict, OnError onError);

    // Main thread: whether a login has succeeded (its answer has been delivered).
    bool IsLoggedIn() const { return m_loggedIn; }

private:
    using Job = std::function<void()>;

    void Login(const char* request, protocol::LoginRequest login, OnSuccess onSuccess, OnError onError);
    // Posts work to the worker thread.
    void Enqueue(Job job);
    // Worker thread: one request with retries, then (if a session is needed and has
    // expired) one renewal and one more request.
    HttpReply Call(const char* method, const char* path, const std::string& body, bool authenticated);
    HttpReply CallOnce(const char* method, const char* path, const std::string& body, bool authenticated);
    HttpReply LoginNow(const protocol::LoginRequest& login);
    // Posts to the main thread, unless the client is gone by then.
    void Deliver(std::function<void()> answer);
    void RunWorker();

    engine::MainThreadQueue& m_queue;
    HttpBackendOptions m_options;
    bool m_loggedIn = false; // main thread

    // Worker-thread state.
    std::string m_token;
    std::optional<protocol::LoginRequest> m_lastLogin;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    bool m_stopping = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true); // read on the main thread only
    std::thread m_thread;
};

} // namespace sdk
