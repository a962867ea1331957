// The backend login: the kind of login by platform, the published login state, the
// log lines of a failed login (after which every time request waits), and the
// forwarding of time requests.
#include "game/services/BackendController.h"
#include "engine/log/Log.h"
#include "engine/scene/Scene.h"
#include "game/core/GameStatics.h"
#include "game/core/TimeController.h"
#include "game/services/Services.h"
#include "platform/headless/HeadlessPlatform.h"
#include "sdk/backend/ScriptedBackend.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using Kind = sdk::ScriptedBackend::RequestKind;
using Request = sdk::ScriptedBackend::Request;

class LoginWorld {
public:
    // The title id, platform kind and device id are set before the component exists, so the
    // controller meets complete settings whenever it reads them. Loading is left to the test,
    // which can first script the backend, for example with FailLogins.
    explicit LoginWorld(engine::PlatformKind kind = engine::PlatformKind::Headless) {
        game::ResetGameStatics();
        game::Services::Get().backend = &backend;
        backend.SetTitleId("title-7");
        auto& app = platform.GetEngine().App();
        app.platform = kind;
        app.deviceId = "device-42";
        scene = std::make_unique<engine::Scene>(platform.GetEngine());
        controller = &scene->CreateObject("BackendController").AddComponent<game::BackendController>();
    }
    LoginWorld(const LoginWorld&) = delete;
    // The scene goes first, so its objects are destroyed while the statics and the backend are
    // still in place. The global pointer is cleared last because the backend it points to is a
    // member and dies right after this body.
    ~LoginWorld() {
        scene.reset();
        game::ResetGameStatics();
        game::Services::Get().backend = nullptr;
    }

    void Load() { scene->Load(); }
    // Steps the engine by a fixed 1/60 s per frame, so 600 frames are ten simulated seconds.
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            platform.Frame(1.0f / 60.0f);
    }

    platform::HeadlessPlatform platform;
    // Must stay declared after platform: the initializer uses the engine's queue, and reverse
    // destruction ends the backend before the engine that owns that queue.
    sdk::ScriptedBackend backend{platform.GetEngine().Queue()};
    engine::LogCapture log;
    std::unique_ptr<engine::Scene> scene;
    game::BackendController* controller = nullptr;
};

TEST(BackendLogin, ThePlatformPicksTheLoginAndASuccessIsPublished) {
    struct Case {
        engine::PlatformKind platform;
        Request request;
    };
    const Case cases[] = {
        {engine::PlatformKind::Android, {Kind::AndroidLogin, "title-7", "device-42", true}},
        {engine::PlatformKind::IOS, {Kind::IOSLogin, "title-7", "device-42", true}},
        {engine::PlatformKind::Editor, {Kind::CustomLogin, "", "device-42", true}},
        {engine::PlatformKind::Desktop, {Kind::CustomLogin, "", "device-42", true}},
        {engine::PlatformKind::Web, {Kind::CustomLogin, "", "device-42", true}},
        {engine::PlatformKind::Headless, {Kind::CustomLogin, "", "device-42", true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.platform));
        LoginWorld w(c.platform);
        w.Load();
        ASSERT_EQ(w.backend.Requests().size(), 1u);
        const Request& sent = w.backend.Requests()[0];
        EXPECT_EQ(sent.kind, c.request.kind);
        EXPECT_EQ(sent.titleId, c.request.titleId) << "the title the backend client is configured with";
        EXPECT_EQ(sent.id, c.request.id);
        EXPECT_TRUE(sent.createAccount);
        // Load has already sent the request, but the answer arrives with the next frame, so the
        // state must still be false here.
        EXPECT_FALSE(w.controller->IsLoggedIn().Value());

        w.Frames(1);
        EXPECT_TRUE(w.controller->IsLoggedIn().Value());
        ASSERT_EQ(w.log.Lines().size(), 1u);
        EXPECT_EQ(w.log.Lines()[0].level, engine::LogLevel::Info);
        EXPECT_EQ(w.log.Lines()[0].text, "Backend: logged");
        // A late subscriber hears true at once.
        std::vector<bool> heard;
        // Subscribing after the login must call back once, immediately, with the current value. No
        // frame runs between this line and the check.
        auto late = w.controller->IsLoggedIn().Subscribe([&](bool v) { heard.push_back(v); });
        EXPECT_EQ(heard, std::vector<bool>{true});
    }
}

TEST(BackendLogin, AFailedLoginIsLoggedNotRetriedAndLeavesEveryTimeRequestWaiting) {
    LoginWorld w;
    w.backend.FailLogins("account banned");
    w.Load();
    game::TimeController& clock = game::TimeController::Instance();
    // The success and the error callbacks raise the same counter, so a final zero proves that
    // neither kind was called.
    int answered = 0;
    // This request is made before the login has failed and the later ones after it, so both orders
    // are covered.
    clock.GetTime([&](double) { ++answered; }, [&](const std::string&) { ++answered; });
    w.Frames(1);

    ASSERT_EQ(w.log.Lines().size(), 2u);
    EXPECT_EQ(w.log.Lines()[0].level, engine::LogLevel::Warning);
    EXPECT_EQ(w.log.Lines()[0].text, "Something went wrong with your first API call.  :(");
    EXPECT_EQ(w.log.Lines()[1].level, engine::LogLevel::Error);
    EXPECT_EQ(w.log.Lines()[1].text, sdk::MakeBackendError("LoginWithCustomId", "account banned").report);
    EXPECT_FALSE(w.controller->IsLoggedIn().Value());

    for (int i = 0; i < 3; ++i) {
        clock.GetTime([&](double) { ++answered; }, [&](const std::string&) { ++answered; });
        clock.GetTime([&](double) { ++answered; });
        // Three rounds of 600 frames give about 30 simulated seconds, in which a login repeated on
        // a timer within that span would show up in the request count.
        w.Frames(600);
    }
    EXPECT_EQ(answered, 0);
    // One request from before the failure plus three rounds of two: 1 + 3 * 2 = 7.
    EXPECT_EQ(clock.WaitingCount(), 7u);
    EXPECT_EQ(clock.CurrentTime().Value(), 0);
    EXPECT_FALSE(w.controller->IsLoggedIn().Value());
    EXPECT_EQ(w.backend.Count(Kind::CustomLogin), 1) << "not retried";
    EXPECT_EQ(w.backend.Count(Kind::ServerTime), 0);
    EXPECT_EQ(w.log.Lines().size(), 2u);
}

TEST(BackendLogin, ATimeRequestIsForwardedAndItsErrorPassedOnUnchanged) {
    LoginWorld w;
    w.Load();
    w.Frames(1);
    std::optional<sdk::ServerTime> time;
    std::optional<sdk::BackendError> error;
    auto onTime = [&](sdk::ServerTime t) { time = t; };
    auto onError = [&](const sdk::BackendError& e) { error = e; };

    // The odd 250 milliseconds would be lost if the time were cut to whole seconds on its way
    // through the controller.
    w.backend.SetTime(sdk::ServerTime(std::chrono::milliseconds(1'750'000'000'250)));
    w.controller->GetTime(onTime, onError);
    w.Frames(1);
    ASSERT_TRUE(time);
    EXPECT_EQ(time->time_since_epoch().count(), 1'750'000'000'250);
    EXPECT_FALSE(error);

    // Without this reset the time from the first request would still be there, and the check that
    // a failed request delivers none could not pass.
    time.reset();
    w.backend.FailTime("timeout");
    w.controller->GetTime(onTime, onError);
    w.Frames(1);
    EXPECT_FALSE(time);
    ASSERT_TRUE(error);
    const sdk::BackendError expected = sdk::MakeBackendError("GetServerTime", "timeout");
    EXPECT_EQ(error->message, expected.message);
    EXPECT_EQ(error->report, expected.report);
}

} // namespace
