// The client of the backend service: device-bound logins and the server's clock.
// Every answer is posted to the engine's main-thread queue, so callbacks run on the
// main thread during a later drain, never inside the call that asked.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

namespace sdk {

// What a failed request hands its error callback.
struct BackendError {
    std::string message; // short text, e.g. "not logged in"
    std::string report;  // full error report: request, message and details, for the log
};

// Builds an error whose report reads "<request> failed: <message>" and, when given,
// the details on a second line.
BackendError MakeBackendError(std::string_view request, std::string message, std::string_view details = {});

// The server's clock in UTC: milliseconds since 1970-01-01 00:00:00 UTC.
using ServerTime = std::chrono::sys_time<std::chrono::milliseconds>;

class BackendClient {
public:
    using OnSuccess = std::function<void()>;
    using OnError = std::function<void(const BackendError&)>;
    using OnTime = std::function<void(ServerTime)>;

    virtual ~BackendClient() = default;

    // The title identifier the client is configured with; pass it to the device logins.
    // A device login given an empty title identifier uses this one.
    virtual std::string TitleId() const { return {}; }

    // Log in with an account tied to a device (or, for the custom id, to any stable
    // identifier). With createAccount the account is created when none exists; without
    // it an unknown identifier fails. A session starts when the success arrives.
    virtual void LoginWithAndroidDeviceId(const std::string& titleId, const std::string& deviceId,
                                          bool createAccount, OnSuccess onSuccess, OnError onError) = 0;
    virtual void LoginWithIOSDeviceId(const std::string& titleId, const std::string& deviceId,
                                      bool createAccount, OnSuccess onSuccess, OnError onError) = 0;
    virtual void LoginWithCustomId(const std::string& customId, bool createAccount, OnSuccess onSuccess,
                                   OnError onError) = 0;

    // The server's current time. Fails with "not logged in" until a login has succeeded.
    virtual void GetServerTime(OnTime onTime, OnError onError) = 0;

    static constexpr std::string_view NotLoggedIn = "not logged in";
};

} // namespace sdk
