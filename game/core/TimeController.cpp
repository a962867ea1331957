/*
 * Answers time requests from a cached value while it is valid. Otherwise GetTime queues the
 * callbacks, and the first request asks the backend once login is reported. OnServerTime or
 * OnServerError then empties both lists together. A pause makes the value stale, and frames stop
 * advancing it until the next server answer.
 */
#include "game/core/TimeController.h"

#include "engine/log/Log.h"
#include "engine/loop/Engine.h"
#include "engine/scene/Context.h"
#include "game/services/BackendController.h"

namespace game {

namespace {
// Looked up by type in the current context, so each context has its own clock.
struct SessionClock {
    std::unique_ptr<TimeController> clock;
};
} // namespace

TimeController& TimeController::Instance() {
    std::unique_ptr<TimeController>& clock = engine::Context::Current().Get<SessionClock>().clock;
    if (!clock) clock = std::make_unique<TimeController>();
    return *clock;
}

void TimeController::DestroyInstance() { engine::Context::Current().Reset<SessionClock>(); }

// Without an engine the clock neither advances nor goes stale by a pause.
TimeController::TimeController() {
    if (engine::Engine* e = engine::Engine::CurrentOrNull()) {
        disposables += e->PauseEvents().Subscribe([this](bool paused) {
            if (paused) needServerCheck = true;
        });
        disposables += e->EveryUpdate().Subscribe([this](float dt) {
            if (!needServerCheck) lastReceivedTime.SetValue(lastReceivedTime.Value() + dt);
        });
    }
}

TimeController::~TimeController() { Dispose(); }

void TimeController::Dispose() { disposables.Dispose(); }

sdk::ServerTime TimeController::CurrentDateTime() const {
    return sdk::ServerTime(std::chrono::milliseconds(static_cast<int64_t>(lastReceivedTime.Value() * 1000.0)));
}

void TimeController::GetTime(OnResult onResult) {
    GetTime(std::move(onResult), [this](const std::string& e) { OnError(e); });
}

void TimeController::GetTime(OnResult onResult, OnErrorCallback onError) {
    if (needServerCheck) {
        onResultList.push_back(std::move(onResult));
        onErrorList.push_back(std::move(onError));
        if (gettingServerTime) return;
        gettingServerTime = true;
        // The callbacks hold a weak pointer instead of `this`: once the clock is destroyed, lock()
        // fails and a late answer is dropped.
        std::weak_ptr<TimeController*> self = m_self;
        GetServerTime(
            [self](sdk::ServerTime t) {
                if (auto p = self.lock()) (*p)->OnServerTime(t);
            },
            [self](const sdk::BackendError& e) {
                if (auto p = self.lock()) (*p)->OnServerError(e);
            });
    } else {
        onResult(lastReceivedTime.Value());
    }
}

void TimeController::OnError(const std::string& error) {
    engine::Log::Error(engine::Format("TimeController:OnError: {0}", error));
}

void TimeController::GetServerTime(std::function<void(sdk::ServerTime)> onResult,
                                   std::function<void(const sdk::BackendError&)> onError) {
    BackendController* backend = BackendController::Instance();
    if (!backend) return; // no backend in the scene: the request waits, as for a login that never succeeds
    disposables += backend->IsLoggedIn().SubscribeFirst(
        [](bool v) { return v; }, [onResult = std::move(onResult), onError = std::move(onError)](bool) {
            // Looked up again, since the backend found above may be gone by the time of the login.
            if (BackendController* b = BackendController::Instance()) b->GetTime(onResult, onError);
        });
}

void TimeController::OnServerTime(sdk::ServerTime time) {
    // Milliseconds to seconds: 1500 becomes 1.5. The value and the flag are set before the
    // callbacks run, so a GetTime call from inside one is answered at once.
    lastReceivedTime.SetValue(static_cast<double>(time.time_since_epoch().count()) / 1000.0);
    needServerCheck = false;
    std::vector<OnResult> results;
    results.swap(onResultList);
    onErrorList.clear();
    for (auto& r : results)
        if (r) r(lastReceivedTime.Value());
    gettingServerTime = false;
}

void TimeController::OnServerError(const sdk::BackendError& error) {
    std::vector<OnErrorCallback> errors;
    // Swapped out first, because a callback may call GetTime and append to the member list during
    // the loop.
    errors.swap(onErrorList);
    onResultList.clear();
    for (auto& e : errors)
        if (e) e(error.message);
    gettingServerTime = false;
}

} // namespace game
