/*
 * Chooses one of three logins by platform and turns its answer into a flag or log lines. Awake
 * starts the login, whose callbacks lead to OnLoginSuccess or OnLoginFailure. Each request looks
 * the client up afresh through Services, and it may be null: a login then does nothing, while
 * GetTime reports an error.
 */
#include "game/services/BackendController.h"

#include "engine/log/Log.h"
#include "engine/loop/Engine.h"
#include "engine/scene/Scene.h"
#include "game/core/Settings.h"
#include "game/services/Services.h"

namespace game {

BackendController* BackendController::Instance() { return engine::Context::Current().FindCached<BackendController>(); }

void BackendController::ResetStatics() { engine::Context::Current().Reset<engine::CachedObject<BackendController>>(); }

sdk::BackendClient* BackendController::Client() const { return Services::Backend(); }

namespace {
// The device logins carry the title the backend client is configured with; a client
// without one gets the title of the settings.
std::string TitleFor(const sdk::BackendClient& client) {
    std::string title = client.TitleId();
    return title.empty() ? Settings::Get().backendTitleId : title;
}
} // namespace

void BackendController::Awake() {
    switch (GetEngine().App().platform) {
    case engine::PlatformKind::IOS: LoginIOS(); break;
    case engine::PlatformKind::Android: LoginAndroid(); break;
    default: LoginPC(); break;
    }
}

void BackendController::LoginAndroid() {
    // The answer may come after this controller is destroyed, so the callbacks test the captured
    // Ref before they touch this.
    if (auto* c = Client())
        c->LoginWithAndroidDeviceId(TitleFor(*c), GetEngine().App().deviceId, true,
                                    [this, self = engine::Ref<BackendController>(this)] {
                                        if (self) OnLoginSuccess();
                                    },
                                    [this, self = engine::Ref<BackendController>(this)](const sdk::BackendError& e) {
                                        if (self) OnLoginFailure(e);
                                    });
}

void BackendController::LoginIOS() {
    if (auto* c = Client())
        c->LoginWithIOSDeviceId(TitleFor(*c), GetEngine().App().deviceId, true,
                                [this, self = engine::Ref<BackendController>(this)] {
                                    if (self) OnLoginSuccess();
                                },
                                [this, self = engine::Ref<BackendController>(this)](const sdk::BackendError& e) {
                                    if (self) OnLoginFailure(e);
                                });
}

void BackendController::LoginPC() {
    // No title goes with this login, unlike the two device logins; it also serves every platform
    // that Awake does not name.
    if (auto* c = Client())
        c->LoginWithCustomId(GetEngine().App().deviceId, true,
                             [this, self = engine::Ref<BackendController>(this)] {
                                 if (self) OnLoginSuccess();
                             },
                             [this, self = engine::Ref<BackendController>(this)](const sdk::BackendError& e) {
                                 if (self) OnLoginFailure(e);
                             });
}

void BackendController::OnLoginSuccess() {
    // The flag's only write: it starts false and, once true, stays true for this controller's
    // life.
    _IsLoggedIn.SetValue(true);
    engine::Log::Info("Backend: logged");
}

void BackendController::OnLoginFailure(const sdk::BackendError& error) {
    // The flag is left alone: still false after a failed first login, still true if an earlier one
    // succeeded.
    engine::Log::Warning("Something went wrong with your first API call.  :(");
    engine::Log::Error(error.report);
}

void BackendController::GetTime(std::function<void(sdk::ServerTime)> onTime,
                                std::function<void(const sdk::BackendError&)> onError) {
    if (auto* c = Client()) {
        // Handed on without a Ref check like the logins' own, so a caller whose object may go
        // first must guard its captures.
        c->GetServerTime(std::move(onTime), std::move(onError));
    } else if (onError) {
        // Runs before GetTime returns, so the caller must be ready for that; with an empty onError
        // the request ends silently.
        onError(sdk::MakeBackendError("GetServerTime", "no backend client"));
    }
}

} // namespace game
