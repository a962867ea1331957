// The browser game's client of eggtower-server, over the page's fetch: the same
// protocol, errors and retry rules as the desktop's client. Each try is one fetch with a
// timeout (the page aborts it); a try that got no answer, a 429 or a 5xx is tried again
// after a doubling back-off (or the server's Retry-After, within bounds). An expired
// session is renewed once by logging in again. Every answer reaches the game through
// the engine's main-thread queue; a garbled answer is an error, never a crash.
//
// The session token is handed to the page too, which sends the analytics batches with it.
#pragma once

#include "sdk/backend/BackendClient.h"
#include "sdk/backend/HttpReply.h"
#include "sdk/backend/Protocol.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace engine {
class MainThreadQueue;
}

namespace platform {

struct FetchBackendOptions {
    std::string titleId = "EGGT0";
    int timeoutMs = 5000; // per try, from sending to the whole answer
    sdk::RetryPolicy retry;
};

class FetchBackendClient final : public sdk::BackendClient {
public:
    FetchBackendClient(engine::MainThreadQueue& queue, FetchBackendOptions options);
    // Answers still on their way are dropped.
    ~FetchBackendClient() override;
    FetchBackendClient(const FetchBackendClient&) = delete;
    FetchBackendClient& operator=(const FetchBackendClient&) = delete;

    std::string TitleId() const override { return m_options.titleId; }
    void LoginWithAndroidDeviceId(const std::string& titleId, const std::string& deviceId, bool createAccount,
                                  OnSuccess onSuccess, OnError onError) override;
    void LoginWithIOSDeviceId(const std::string& titleId, const std::string& deviceId, bool createAccount,
                              OnSuccess onSuccess, OnError onError) override;
    void LoginWithCustomId(const std::string& customId, bool createAccount, OnSuccess onSuccess,
                           OnError onError) override;
    // The server's time, corrected by half the round trip.
    void GetServerTime(OnTime onTime, OnError onError) override;

    using OnSave = std::function<void(const sdk::protocol::SaveState&)>;
    using OnSaved = std::function<void(std::int64_t revision)>;
    using OnConflict = std::function<void(std::int64_t newerRevision)>;
    // The server's newest save (revision 0 when it holds none).
    void GetSave(OnSave onSave, OnError onError);
    // Writes a save grown from its base revision; a newer save on the server refuses it
    // and onConflict learns that save's revision. Sent while the page is hidden or going
    // away, the request is made to outlive the page.
    void PutSave(sdk::protocol::SavePutRequest save, OnSaved onSaved, OnConflict onConflict, OnError onError);

    // Whether a login has succeeded (its answer has been delivered).
    bool IsLoggedIn() const { return m_loggedIn; }

    // Whether the page came from eggtower-server, now or on an earlier visit (settled
    // before the game starts; a plain file server never answers its health check).
    static bool PageUsesServer();

    // The page, when a fetch has ended (status 0: no answer; its body then says why).
    static void OnFetchDone(int id, int status, double roundTripMs, int retryAfterSeconds);

private:
    using OnReply = std::function<void(sdk::HttpReply)>;

    void Login(const char* request, sdk::protocol::LoginRequest login, OnSuccess onSuccess, OnError onError);
    // One request with its retries, then (for an authenticated one that met an expired
    // session) one renewal and the request again.
    void Call(const char* method, const char* path, std::string body, bool authenticated, OnReply onReply);
    void Tries(const char* method, const char* path, std::string body, bool authenticated, int attempt,
               OnReply onReply);
    void LoginNow(sdk::protocol::LoginRequest login, OnReply onReply);
    void Fail(OnError onError, sdk::BackendError error);

    engine::MainThreadQueue& m_queue;
    FetchBackendOptions m_options;
    bool m_loggedIn = false;
    std::string m_token;
    std::optional<sdk::protocol::LoginRequest> m_lastLogin;
    // Shared with fetches and back-off timers under way, which may outlive the client.
    std::shared_ptr<FetchBackendClient*> m_self = std::make_shared<FetchBackendClient*>(this);
};

} // namespace platform
