// The game's single clock: seconds since 1970-01-01 UTC on the backend's clock. It
// asks the backend for the time after login, answers requests from that value,
// advances it every frame while valid, and asks again after every pause. Requests
// that arrive while the backend has not answered wait and are answered together.
#pragma once

#include "engine/reactive/ObservableValue.h"
#include "engine/reactive/SubscriptionBag.h"
#include "sdk/backend/BackendClient.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace game {

class TimeController {
public:
    using OnResult = std::function<void(double)>;
    using OnErrorCallback = std::function<void(const std::string&)>;

    // The session's clock, constructed on first use.
    static TimeController& Instance();
    // Ends the session's clock (the next use starts a fresh one).
    static void DestroyInstance();

    TimeController();
    TimeController(const TimeController&) = delete;
    ~TimeController();

    const engine::ObservableValue<double>& CurrentTime() const { return lastReceivedTime; }
    // The UTC time of the current value.
    sdk::ServerTime CurrentDateTime() const;

    void GetTime(OnResult onResult);
    void GetTime(OnResult onResult, OnErrorCallback onError);
    void Dispose();

    size_t WaitingCount() const { return onResultList.size(); }

private:
    void OnError(const std::string& error);
    void GetServerTime(std::function<void(sdk::ServerTime)> onResult,
                       std::function<void(const sdk::BackendError&)> onError);
    void OnServerTime(sdk::ServerTime time);
    void OnServerError(const sdk::BackendError& error);

    engine::ObservableValue<double> lastReceivedTime{0};
    bool needServerCheck = true;
    bool gettingServerTime = false;
    std::vector<OnResult> onResultList;
    std::vector<OnErrorCallback> onErrorList;
    engine::SubscriptionBag disposables;
    // Answers of the backend may arrive after this clock is gone (a finished session).
    std::shared_ptr<TimeController*> m_self = std::make_shared<TimeController*>(this);
};

} // namespace game
