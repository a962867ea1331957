// The browser game's backend when no eggtower-server served the page (a plain file
// server): it runs inside the page, keeps the device accounts it created in localStorage
// and answers the server time from the browser's clock (Date.now), which the player can
// set. Answers are posted to the main-thread queue, as any backend's are. Served by
// eggtower-server, the game uses FetchBackendClient instead.
#pragma once

#include "sdk/backend/BackendClient.h"

#include <memory>
#include <string>

namespace engine {
class MainThreadQueue;
}

namespace platform {

class PageBackend final : public sdk::BackendClient {
public:
    PageBackend(engine::MainThreadQueue& queue, std::string titleId);

    std::string TitleId() const override { return m_titleId; }
    void LoginWithAndroidDeviceId(const std::string& titleId, const std::string& deviceId, bool createAccount,
                                  OnSuccess onSuccess, OnError onError) override;
    void LoginWithIOSDeviceId(const std::string& titleId, const std::string& deviceId, bool createAccount,
                              OnSuccess onSuccess, OnError onError) override;
    void LoginWithCustomId(const std::string& customId, bool createAccount, OnSuccess onSuccess,
                           OnError onError) override;
    void GetServerTime(OnTime onTime, OnError onError) override;

private:
    void Login(const char* request, std::string account, bool createAccount, OnSuccess onSuccess,
               OnError onError);
    void Fail(OnError onError, sdk::BackendError error);

    engine::MainThreadQueue& m_queue;
    std::string m_titleId;
    // Shared with answers still in the queue, which may outlive the backend.
    std::shared_ptr<bool> m_loggedIn = std::make_shared<bool>(false);
};

} // namespace platform
