// The game's clock: requests that wait for the backend are answered together by one
// backend request; a valid clock answers at once and advances with the frames; an
// error drops the waiting results and lets the next request ask again; a pause
// freezes the clock until the backend has answered anew.
#include "game/core/TimeController.h"
#include "engine/log/Log.h"
#include "engine/scene/Scene.h"
#include "game/core/GameStatics.h"
#include "game/services/BackendController.h"
#include "game/services/Services.h"
#include "platform/headless/HeadlessPlatform.h"
#include "sdk/backend/ScriptedBackend.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

using Kind = sdk::ScriptedBackend::RequestKind;

constexpr float kFrame = 1.0f / 60.0f;
constexpr double kNow = 1'800'000'000.0;

sdk::ServerTime At(double seconds) {
    return sdk::ServerTime(std::chrono::milliseconds(static_cast<int64_t>(seconds * 1000.0)));
}

// A scene with the backend login only, over a scripted backend; the clock is the
// process-wide one, fresh for each case.
class ClockWorld {
public:
    ClockWorld() {
        game::ResetGameStatics();
        game::Services::Get().backend = &backend;
        backend.SetTime(At(kNow));
        scene = std::make_unique<engine::Scene>(platform.GetEngine());
        scene->CreateObject("BackendController").AddComponent<game::BackendController>();
    }
    ClockWorld(const ClockWorld&) = delete;
    ~ClockWorld() {
        scene.reset();
        game::ResetGameStatics();
        game::Services::Get().backend = nullptr;
    }

    // Starts the login; it succeeds on the next frame unless the backend is told otherwise.
    void Load() { scene->Load(); }
    void Frame(float delta = kFrame) { platform.Frame(delta); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            Frame();
    }
    game::TimeController& Clock() { return game::TimeController::Instance(); }
    double Now() { return Clock().CurrentTime().Value(); }
    int TimeRequests() const { return backend.Count(Kind::ServerTime); }

    platform::HeadlessPlatform platform;
    sdk::ScriptedBackend backend{platform.GetEngine().Queue()};
    engine::LogCapture log;
    std::unique_ptr<engine::Scene> scene;
};

// Records what each named request received.
struct Answers {
    game::TimeController::OnResult Result(std::string name) {
        return [this, name](double t) { received.push_back(name + " " + std::to_string(t)); };
    }
    game::TimeController::OnErrorCallback Error(std::string name) {
        return [this, name](const std::string& e) { received.push_back(name + " error " + e); };
    }
    std::vector<std::string> received;
};

std::string Got(const std::string& name, double t) {
    return name + " " + std::to_string(t);
}

TEST(TimeService, RequestsBeforeTheAnswerShareOneBackendRequestAndGetTheSameValueInOrder) {
    ClockWorld w;
    w.backend.HoldTime();
    w.Load();
    Answers answers;
    w.Clock().GetTime(answers.Result("a"));
    w.Clock().GetTime(answers.Result("b"));
    EXPECT_EQ(w.TimeRequests(), 0) << "the login has not succeeded yet";

    w.Frame(); // the login succeeds: the waiting requests go to the backend as one
    EXPECT_EQ(w.TimeRequests(), 1);
    w.Clock().GetTime(answers.Result("c"));
    w.Frames(5);
    EXPECT_EQ(w.TimeRequests(), 1);
    EXPECT_TRUE(answers.received.empty());
    EXPECT_EQ(w.Now(), 0) << "no time before the first answer";

    w.backend.ReleaseTime();
    w.Frame();
    EXPECT_EQ(answers.received, (std::vector<std::string>{Got("a", kNow), Got("b", kNow), Got("c", kNow)}));
    EXPECT_EQ(w.Clock().WaitingCount(), 0u);
    EXPECT_EQ(w.TimeRequests(), 1);
}

TEST(TimeService, AValidClockAnswersInsideTheCallWithTheValueAdvancedByTheFrames) {
    ClockWorld w;
    w.Load();
    Answers answers;
    // A result callback that asks again is answered at once: the clock is valid by then.
    w.Clock().GetTime([&](double t) {
        answers.received.push_back(Got("first", t));
        w.Clock().GetTime(answers.Result("again"));
    });
    w.Frames(2); // login, then the backend's answer
    ASSERT_EQ(answers.received, (std::vector<std::string>{Got("first", kNow), Got("again", kNow)}));

    const float deltas[] = {1.0f / 60, 1.0f / 30, 0.25f, 0.1f};
    double expected = w.Now();
    for (float d : deltas) {
        w.Frame(d);
        expected += d;
    }
    double inside = -1;
    w.Clock().GetTime([&](double t) { inside = t; });
    EXPECT_EQ(inside, expected) << "answered before GetTime returned";
    EXPECT_GT(inside, kNow);
    EXPECT_EQ(w.TimeRequests(), 1);
}

TEST(TimeService, AfterAnErrorTheFailedBatchIsDroppedAndTheNextRequestAsksAgain) {
    ClockWorld w;
    w.Load();
    w.Frame();
    w.log.Clear();
    w.backend.FailTime("server down");
    Answers answers;
    w.Clock().GetTime(answers.Result("a"), answers.Error("a"));
    w.Clock().GetTime(answers.Result("b")); // errors go to the clock's own log line
    w.Frames(3);

    EXPECT_EQ(answers.received, std::vector<std::string>{"a error server down"});
    ASSERT_EQ(w.log.Lines().size(), 1u);
    EXPECT_EQ(w.log.Lines()[0].level, engine::LogLevel::Error);
    EXPECT_EQ(w.log.Lines()[0].text, "TimeController:OnError: server down");
    EXPECT_EQ(w.Now(), 0);
    EXPECT_EQ(w.TimeRequests(), 1);

    w.backend.AnswerTime();
    w.Clock().GetTime(answers.Result("c"));
    EXPECT_EQ(w.TimeRequests(), 2) << "logged in already: the backend is asked inside the call";
    w.Frames(3);
    EXPECT_EQ(answers.received, (std::vector<std::string>{"a error server down", Got("c", kNow)}));
}

TEST(TimeService, APauseFreezesTheClockAndTheNextRequestGoesToTheBackend) {
    ClockWorld w;
    w.Load();
    w.Clock().GetTime([](double) {});
    w.Frames(2);
    w.Frames(10);
    const double beforePause = w.Now();
    ASSERT_GT(beforePause, kNow);

    w.platform.GetEngine().NotifyPause(true);
    w.Frames(10);
    EXPECT_EQ(w.Now(), beforePause);
    w.platform.GetEngine().NotifyPause(false);
    w.Frames(3);
    EXPECT_EQ(w.Now(), beforePause) << "resuming alone asks nothing";
    EXPECT_EQ(w.TimeRequests(), 1);

    w.backend.SetTime(At(kNow + 3600));
    double answered = -1;
    w.Clock().GetTime([&](double t) { answered = t; });
    EXPECT_EQ(answered, -1) << "not answered from the frozen value";
    EXPECT_EQ(w.TimeRequests(), 2);
    w.Frames(2);
    EXPECT_EQ(answered, kNow + 3600);
    double advanced = kNow + 3600;
    advanced += kFrame; // the frame of the answer
    advanced += kFrame;
    EXPECT_EQ(w.Now(), advanced) << "advancing again";
}

TEST(TimeService, APauseWhileRequestingChangesNothing) {
    ClockWorld w;
    w.backend.HoldTime();
    w.Load();
    Answers answers;
    w.Clock().GetTime(answers.Result("a"));
    w.Frame();
    w.platform.GetEngine().NotifyPause(true);
    w.platform.GetEngine().NotifyPause(false);
    w.Clock().GetTime(answers.Result("b"));
    EXPECT_EQ(w.TimeRequests(), 1);
    w.backend.ReleaseTime();
    w.Frame();
    EXPECT_EQ(answers.received, (std::vector<std::string>{Got("a", kNow), Got("b", kNow)}));
}

} // namespace
