// Signs in to the backend once, at creation, with an account tied to the device,
// publishes whether the login succeeded, and forwards requests for the server's time.
#pragma once

#include "engine/reactive/ObservableValue.h"
#include "engine/scene/Component.h"
#include "sdk/backend/BackendClient.h"

#include <functional>

namespace game {

class BackendController : public engine::Behaviour<BackendController> {
public:
    // The scene's controller, found on first use and again after it was destroyed.
    static BackendController* Instance();
    static void ResetStatics();

    engine::ReadOnlyObservable<bool> IsLoggedIn() const { return _IsLoggedIn.AsReadOnly(); }

    void LoginAndroid();
    void LoginIOS();
    void LoginPC();
    void GetTime(std::function<void(sdk::ServerTime)> onTime, std::function<void(const sdk::BackendError&)> onError);

    void Awake() override;

private:
    void OnLoginSuccess();
    void OnLoginFailure(const sdk::BackendError& error);
    sdk::BackendClient* Client() const;

    engine::ObservableValue<bool> _IsLoggedIn{false};
};

} // namespace game
