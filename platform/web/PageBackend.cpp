/*
 * Serves logins from accounts held by the page's script and the time from the browser's clock.
 * Each login checks its identifiers, builds an account key and passes it to Login, which asks the
 * page at once but reports through the main-thread queue, as Fail does for errors. GetServerTime
 * is refused until the queue has run a successful login.
 */
#include "platform/web/PageBackend.h"

#include "engine/loop/MainThreadQueue.h"

#include <emscripten.h>

#include <cmath>

namespace platform {

namespace {

constexpr std::size_t kMaxIdBytes = 128;

// 1 when the account exists (or was created now), 0 when it does not.
EM_JS(int, egg_backend_account, (const char* account, int create), {
    return EggTower.backend.account(UTF8ToString(account), create != 0);
});
// A double, because milliseconds since 1970 do not fit in a 32-bit int.
EM_JS(double, egg_backend_now, (), { return Date.now(); });

// Identifiers come from the page and are not trusted: short, no control characters.
bool IsAcceptableId(std::string_view id) {
    // The limit counts bytes, not letters: 128 bytes hold 64 letters of two UTF-8 bytes each.
    if (id.empty() || id.size() > kMaxIdBytes) return false;
    // Without the cast, bytes from 0x80 up would be negative where char is signed, and UTF-8
    // letters would be refused. The test also bars the tab, which separates the parts of the
    // account key.
    for (const char c : id)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    return true;
}

} // namespace

PageBackend::PageBackend(engine::MainThreadQueue& queue, std::string titleId)
    : m_queue(queue), m_titleId(std::move(titleId)) {}

void PageBackend::LoginWithAndroidDeviceId(const std::string& titleId, const std::string& deviceId,
                                           bool createAccount, OnSuccess onSuccess, OnError onError) {
    const std::string& title = titleId.empty() ? m_titleId : titleId;
    // The fallback title is checked too, so a login with both titles empty is refused.
    if (!IsAcceptableId(title) || !IsAcceptableId(deviceId)) {
        Fail(std::move(onError), sdk::MakeBackendError("LoginWithAndroidDeviceId", "invalid device id"));
        return;
    }
    Login("LoginWithAndroidDeviceId", "android\t" + title + "\t" + deviceId, createAccount, std::move(onSuccess),
          std::move(onError));
}

void PageBackend::LoginWithIOSDeviceId(const std::string& titleId, const std::string& deviceId,
                                       bool createAccount, OnSuccess onSuccess, OnError onError) {
    const std::string& title = titleId.empty() ? m_titleId : titleId;
    if (!IsAcceptableId(title) || !IsAcceptableId(deviceId)) {
        Fail(std::move(onError), sdk::MakeBackendError("LoginWithIOSDeviceId", "invalid device id"));
        return;
    }
    Login("LoginWithIOSDeviceId", "ios\t" + title + "\t" + deviceId, createAccount, std::move(onSuccess),
          std::move(onError));
}

void PageBackend::LoginWithCustomId(const std::string& customId, bool createAccount, OnSuccess onSuccess,
                                    OnError onError) {
    if (!IsAcceptableId(customId)) {
        Fail(std::move(onError), sdk::MakeBackendError("LoginWithCustomId", "invalid custom id"));
        return;
    }
    // The title's place stays empty, so a custom id gives the same key under any title.
    Login("LoginWithCustomId", "custom\t\t" + customId, createAccount, std::move(onSuccess), std::move(onError));
}

void PageBackend::Login(const char* request, std::string account, bool createAccount, OnSuccess onSuccess,
                        OnError onError) {
    if (!egg_backend_account(account.c_str(), createAccount ? 1 : 0)) {
        Fail(std::move(onError), sdk::MakeBackendError(request, "account not found"));
        return;
    }
    // Captures m_loggedIn and not this, so the queued step does not go through the PageBackend.
    // The flag is set before onSuccess, which may then ask for the time.
    m_queue.Post([loggedIn = m_loggedIn, onSuccess = std::move(onSuccess)] {
        *loggedIn = true;
        if (onSuccess) onSuccess();
    });
}

void PageBackend::GetServerTime(OnTime onTime, OnError onError) {
    if (!*m_loggedIn) {
        Fail(std::move(onError), sdk::MakeBackendError("GetServerTime", std::string(NotLoggedIn)));
        return;
    }
    // Read at the call, not at delivery, so a wait in the queue makes the value that much older.
    const sdk::ServerTime now{std::chrono::milliseconds(static_cast<long long>(std::floor(egg_backend_now())))};
    m_queue.Post([onTime = std::move(onTime), now] {
        if (onTime) onTime(now);
    });
}

void PageBackend::Fail(OnError onError, sdk::BackendError error) {
    m_queue.Post([onError = std::move(onError), error = std::move(error)] {
        if (onError) onError(error);
    });
}

} // namespace platform
