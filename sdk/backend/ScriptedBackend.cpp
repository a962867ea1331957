/*
 * Plays a login and time server without any network: each request is recorded, then answered, held
 * or dropped according to the mode set at that moment. The three login calls share one path,
 * Login(), while time requests first need the logged-in flag. Callbacks never run inside the call
 * that causes them; they are posted to the main-thread queue and run when it drains. Held requests
 * wait in their own lists until a completing or releasing call posts their answers, and a later
 * change of mode does not touch them.
 */
#include "sdk/backend/ScriptedBackend.h"

#include "engine/loop/MainThreadQueue.h"

#include <algorithm>

namespace sdk {

namespace {

// Runs `work` during the `drains`-th drain from now: each drain moves it one step on,
// because work posted while draining waits for the next drain.
void PostAfterDrains(engine::MainThreadQueue& queue, int drains, std::function<void()> work) {
    // Zero and negative counts act like 1. With 3, the first drain reposts with 2, the second
    // posts the work itself, and the third runs it.
    if (drains <= 1) {
        queue.Post(std::move(work));
        return;
    }
    // The queue is captured by reference, so it must outlive the pending step. `mutable` lets the
    // step move `work` onward instead of copying it.
    queue.Post([&queue, drains, work = std::move(work)]() mutable {
        PostAfterDrains(queue, drains - 1, std::move(work));
    });
}

} // namespace

// Only a reference is kept, so the queue must outlive the backend.
ScriptedBackend::ScriptedBackend(engine::MainThreadQueue& queue) : m_queue(queue) {}

void ScriptedBackend::LoginWithAndroidDeviceId(const std::string& titleId, const std::string& deviceId,
                                               bool createAccount, OnSuccess onSuccess, OnError onError) {
    Login({RequestKind::AndroidLogin, titleId, deviceId, createAccount}, "LoginWithAndroidDeviceId",
          std::move(onSuccess), std::move(onError));
}

void ScriptedBackend::LoginWithIOSDeviceId(const std::string& titleId, const std::string& deviceId,
                                           bool createAccount, OnSuccess onSuccess, OnError onError) {
    Login({RequestKind::IOSLogin, titleId, deviceId, createAccount}, "LoginWithIOSDeviceId",
          std::move(onSuccess), std::move(onError));
}

void ScriptedBackend::LoginWithCustomId(const std::string& customId, bool createAccount, OnSuccess onSuccess,
                                        OnError onError) {
    // A custom login carries no title, so the recorded request has an empty one.
    Login({RequestKind::CustomLogin, std::string(), customId, createAccount}, "LoginWithCustomId",
          std::move(onSuccess), std::move(onError));
}

void ScriptedBackend::Login(Request request, std::string_view name, OnSuccess onSuccess, OnError onError) {
    // Recorded before the mode is looked at, so held, failed and ignored logins count too.
    m_requests.push_back(std::move(request));
    switch (m_loginMode) {
    case LoginMode::Succeed:
        PostSuccess(m_loginDrains, std::move(onSuccess));
        break;
    case LoginMode::Hold:
        // The name is kept so that CompleteWithError() can build the same kind of error as an
        // immediate failure.
        m_heldLogins.push_back({std::string(name), std::move(onSuccess), std::move(onError)});
        break;
    case LoginMode::Fail:
        PostError(std::move(onError), MakeBackendError(name, m_loginError));
        break;
    case LoginMode::Ignore:
        break;
    }
}

void ScriptedBackend::GetServerTime(OnTime onTime, OnError onError) {
    m_requests.push_back({RequestKind::ServerTime, {}, {}, false});
    // The flag is set when a login success runs, not when it is posted. A time request made right
    // after a login call, before the queue drains, is therefore refused.
    if (!m_session->loggedIn) {
        PostError(std::move(onError), MakeBackendError("GetServerTime", std::string(NotLoggedIn)));
        return;
    }
    switch (m_timeMode) {
    case TimeMode::Answer:
        // The time is copied into the lambda, so a later SetTime() does not alter this answer and
        // the lambda needs nothing from the backend.
        m_queue.Post([onTime = std::move(onTime), time = m_time] {
            if (onTime) onTime(time);
        });
        break;
    case TimeMode::Hold:
        m_heldTimes.push_back({std::move(onTime), std::move(onError)});
        break;
    case TimeMode::Fail:
        PostError(std::move(onError), MakeBackendError("GetServerTime", m_timeError));
        break;
    }
}

void ScriptedBackend::SucceedLoginsAfterDrains(int drains) {
    m_loginMode = LoginMode::Succeed;
    // At least one drain, so even 0 keeps the answer out of the login call itself.
    m_loginDrains = std::max(drains, 1);
}

void ScriptedBackend::HoldLogins() {
    m_loginMode = LoginMode::Hold;
}

void ScriptedBackend::FailLogins(std::string message) {
    m_loginMode = LoginMode::Fail;
    m_loginError = std::move(message);
}

void ScriptedBackend::IgnoreLogins() {
    m_loginMode = LoginMode::Ignore;
}

int ScriptedBackend::Complete() {
    // The list is emptied before anything is posted. Only the callbacks are moved out of `held`
    // below, so its size still gives the count to return.
    auto held = std::move(m_heldLogins);
    m_heldLogins.clear();
    // One drain, whatever delay SucceedLoginsAfterDrains() set.
    for (auto& login : held)
        PostSuccess(1, std::move(login.onSuccess));
    return static_cast<int>(held.size());
}

int ScriptedBackend::CompleteWithError(std::string message) {
    auto held = std::move(m_heldLogins);
    m_heldLogins.clear();
    for (auto& login : held)
        PostError(std::move(login.onError), MakeBackendError(login.request, message));
    return static_cast<int>(held.size());
}

void ScriptedBackend::AnswerTime() {
    m_timeMode = TimeMode::Answer;
}

void ScriptedBackend::FailTime(std::string message) {
    m_timeMode = TimeMode::Fail;
    m_timeError = std::move(message);
}

void ScriptedBackend::HoldTime() {
    m_timeMode = TimeMode::Hold;
}

int ScriptedBackend::ReleaseTime() {
    auto held = std::move(m_heldTimes);
    m_heldTimes.clear();
    // Every held request gets the clock's value at release, not the one from when it was made.
    for (auto& request : held)
        m_queue.Post([onTime = std::move(request.onTime), time = m_time] {
            if (onTime) onTime(time);
        });
    return static_cast<int>(held.size());
}

int ScriptedBackend::ReleaseTimeWithError(std::string message) {
    auto held = std::move(m_heldTimes);
    m_heldTimes.clear();
    for (auto& request : held)
        PostError(std::move(request.onError), MakeBackendError("GetServerTime", message));
    return static_cast<int>(held.size());
}

int ScriptedBackend::Count(RequestKind kind) const {
    return static_cast<int>(std::count_if(m_requests.begin(), m_requests.end(),
                                          [kind](const Request& request) { return request.kind == kind; }));
}

void ScriptedBackend::PostSuccess(int drains, OnSuccess onSuccess) {
    // The session belongs to the answer, not the backend, so an answer still queued
    // after the backend is gone runs safely.
    PostAfterDrains(m_queue, drains, [session = m_session, onSuccess = std::move(onSuccess)] {
        // Set before the callback, so `onSuccess` can call GetServerTime() at once and find a
        // session.
        session->loggedIn = true;
        if (onSuccess) onSuccess();
    });
}

void ScriptedBackend::PostError(OnError onError, BackendError error) {
    m_queue.Post([onError = std::move(onError), error = std::move(error)] {
        // An empty callback is allowed; the error is then dropped.
        if (onError) onError(error);
    });
}

} // namespace sdk
