// A backend whose answers a test (or the headless runner) decides: logins succeed,
// succeed later, fail or never answer; the server time is set, fails or is held.
// Every request is recorded. Answers still go through the main-thread queue.
#pragma once

#include "sdk/backend/BackendClient.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {
class MainThreadQueue;
}

namespace sdk {

class ScriptedBackend final : public BackendClient {
public:
    enum class RequestKind { AndroidLogin, IOSLogin, CustomLogin, ServerTime };

    struct Request {
        RequestKind kind = RequestKind::ServerTime;
        std::string titleId; // device logins only
        std::string id;      // the device or custom id of a login
        bool createAccount = false;
        bool operator==(const Request&) const = default;
    };

    // 2024-01-01 00:00:00 UTC: the clock's value until SetTime().
    static constexpr ServerTime DefaultTime{std::chrono::milliseconds{1'704'067'200'000}};

    explicit ScriptedBackend(engine::MainThreadQueue& queue);

    std::string TitleId() const override { return m_titleId; }
    void SetTitleId(std::string titleId) { m_titleId = std::move(titleId); }

    void LoginWithAndroidDeviceId(const std::string& titleId, const std::string& deviceId, bool createAccount,
                                  OnSuccess onSuccess, OnError onError) override;
    void LoginWithIOSDeviceId(const std::string& titleId, const std::string& deviceId, bool createAccount,
                              OnSuccess onSuccess, OnError onError) override;
    void LoginWithCustomId(const std::string& customId, bool createAccount, OnSuccess onSuccess,
                           OnError onError) override;
    void GetServerTime(OnTime onTime, OnError onError) override;

    // How logins requested from now on are answered. The default is SucceedLogins().
    void SucceedLogins() { SucceedLoginsAfterDrains(1); }
    // Success during the `drains`-th queue drain after the request (1: the next drain).
    void SucceedLoginsAfterDrains(int drains);
    // Waits for Complete() or CompleteWithError().
    void HoldLogins();
    // Fails with this message on the next drain.
    void FailLogins(std::string message);
    // Never answered.
    void IgnoreLogins();

    // Answers the held logins, in order, on the next drain; returns how many there were.
    int Complete();
    int CompleteWithError(std::string message);
    int HeldLogins() const { return static_cast<int>(m_heldLogins.size()); }

    // The server clock. Requests are answered with its value when they are made
    // (held ones: when released). It moves only when told.
    ServerTime Time() const { return m_time; }
    void SetTime(ServerTime time) { m_time = time; }
    void AdvanceTime(std::chrono::milliseconds by) { m_time += by; }

    // How time requests made from now on are answered, on the next drain. The default
    // is AnswerTime(). A request without a session fails with "not logged in" whatever is set.
    void AnswerTime();
    void FailTime(std::string message);
    void HoldTime();
    // Answers the held time requests, in order, on the next drain; returns how many.
    int ReleaseTime();
    int ReleaseTimeWithError(std::string message);
    int HeldTimeRequests() const { return static_cast<int>(m_heldTimes.size()); }

    // True once a login success has been delivered (or SetLoggedIn(true) was called).
    bool IsLoggedIn() const { return m_session->loggedIn; }
    void SetLoggedIn(bool loggedIn) { m_session->loggedIn = loggedIn; }

    const std::vector<Request>& Requests() const { return m_requests; }
    int Count(RequestKind kind) const;

private:
    enum class LoginMode { Succeed, Hold, Fail, Ignore };
    enum class TimeMode { Answer, Hold, Fail };

    struct Session {
        bool loggedIn = false;
    };
    struct HeldLogin {
        std::string request;
        OnSuccess onSuccess;
        OnError onError;
    };
    struct HeldTime {
        OnTime onTime;
        OnError onError;
    };

    void Login(Request request, std::string_view name, OnSuccess onSuccess, OnError onError);
    void PostSuccess(int drains, OnSuccess onSuccess);
    void PostError(OnError onError, BackendError error);

    engine::MainThreadQueue& m_queue;
    std::string m_titleId{"EggTower"};
    std::shared_ptr<Session> m_session = std::make_shared<Session>();
    std::vector<Request> m_requests;

    LoginMode m_loginMode = LoginMode::Succeed;
    int m_loginDrains = 1;
    std::string m_loginError;
    std::vector<HeldLogin> m_heldLogins;

    ServerTime m_time = DefaultTime;
    TimeMode m_timeMode = TimeMode::Answer;
    std::string m_timeError;
    std::vector<HeldTime> m_heldTimes;
};

} // namespace sdk
