// The desktop's HTTP client against the real service and against servers that are
// down, slow or answer garbage: answers arrive on the main thread through the queue,
// failures reach the game's failure paths (the login's log lines, the clock's error).
#include "tests/server/ServerFixture.h"

#include "engine/log/Log.h"
#include "engine/scene/Scene.h"
#include "game/core/GameStatics.h"
#include "game/core/TimeController.h"
#include "game/services/BackendController.h"
#include "game/services/Services.h"
#include "platform/headless/HeadlessPlatform.h"
#include "sdk/backend/HttpBackendClient.h"
#include "sdk/backend/Protocol.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <functional>

namespace {

using server_tests::RunningService;
using server_tests::SqliteService;
using namespace std::chrono_literals;
namespace protocol = sdk::protocol;

// Timeouts are short so that failing cases end quickly. The 500 ms read timeout also has to stay
// below the 900 ms that the slow server sleeps, or that server would count as working.
sdk::HttpBackendOptions Options(const std::string& url) {
    sdk::HttpBackendOptions options;
    options.baseUrl = url;
    options.connectTimeout = 500ms;
    options.readTimeout = 500ms;
    options.firstBackoff = 20ms;
    return options;
}

// Drains the main-thread queue until `done` holds, for at most a few seconds of real
// time (a bound on waiting, not a measurement).
void DrainUntil(engine::MainThreadQueue& queue, const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    // The condition is tested before the first Drain, so one that already holds returns at once.
    // Running out of time is not reported here: callers check their condition again afterwards.
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        queue.Drain();
        std::this_thread::sleep_for(2ms);
    }
}

// A stand-in server whose answers a test scripts, counting the requests it got.
class FakeServer {
public:
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;
    // Both handlers are copied into the routes, so callers may pass temporaries. The time handler
    // may be empty, in which case the request is still counted.
    FakeServer(Handler login, Handler time = {}) {
        m_server.Post(protocol::LoginPath, [this, login](const httplib::Request& q, httplib::Response& r) {
            ++logins;
            login(q, r);
        });
        m_server.Get(protocol::TimePath, [this, time](const httplib::Request& q, httplib::Response& r) {
            ++times;
            if (time) time(q, r);
        });
        // Binding happens on the constructing thread, so the port is known before Url() can be
        // called. The routes are registered first, and the listening loop then runs on its own
        // thread because it blocks.
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
    }
    ~FakeServer() {
        // Stopping makes the listening loop return, which lets the join finish. The join has to
        // come before the members go, since destroying a joinable std::thread terminates the
        // process.
        m_server.stop();
        m_thread.join();
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(m_port); }
    // Atomic because the handlers count on the server's threads while the test reads from its own.
    std::atomic<int> logins{0}, times{0};

private:
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
};

void GoodLogin(const httplib::Request&, httplib::Response& r) {
    // The answer is the same for each request, token included, so a renewed session looks like the
    // first one and tests tell logins apart by counting them.
    r.set_content(protocol::Dump(protocol::LoginResponse{"1", std::string(64, 'a'), 1'000, 60}), "application/json");
}

// A port nothing listens on: bound, then released.
std::string ClosedUrl() {
    httplib::Server probe;
    const int port = probe.bind_to_any_port("127.0.0.1");
    return "http://127.0.0.1:" + std::to_string(port);
}

// The game's login and clock over the HTTP client, as the desktop game runs them.
class GameWorld {
public:
    // The order matters: statics left by an earlier world are cleared first, then the backend and
    // device id are put in place, and the scene loads last, when what its login uses is ready.
    explicit GameWorld(const sdk::HttpBackendOptions& options) : client(platform.GetEngine().Queue(), options) {
        game::ResetGameStatics();
        game::Services::Get().backend = &client;
        platform.GetEngine().App().deviceId = "desk-device";
        scene = std::make_unique<engine::Scene>(platform.GetEngine());
        controller = &scene->CreateObject("BackendController").AddComponent<game::BackendController>();
        scene->Load();
    }
    ~GameWorld() {
        // The scene goes first, while the client and platform it uses still exist. The service
        // pointer is cleared because the client is a member and dies right after this body.
        scene.reset();
        game::ResetGameStatics();
        game::Services::Get().backend = nullptr;
    }
    void FramesUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            // Each pass advances the game by 1/60 s but sleeps about 2 ms, so game time may run
            // faster than real time. The sleep gives the server's threads time to answer.
            platform.Frame(1.0f / 60.0f);
            std::this_thread::sleep_for(2ms);
        }
    }
    bool LoggedIn() const { return controller->IsLoggedIn().Value(); }

    // Members are destroyed in reverse order, so the client goes before the platform whose queue
    // it was given. Keep the platform declared first.
    platform::HeadlessPlatform platform;
    engine::LogCapture log;
    sdk::HttpBackendClient client;
    std::unique_ptr<engine::Scene> scene;
    game::BackendController* controller = nullptr;
};

TEST(HttpClient, TheGameLogsInAndGetsTheServersClock) {
    // The service's clock stands still at this value, in milliseconds. It is captured by reference
    // and declared before the service, so it outlives it.
    std::int64_t now = 1'800'000'123'456;
    auto serviceOptions = RunningService::Quiet();
    serviceOptions.clockMs = [&now] { return now; };
    SqliteService s(serviceOptions);
    GameWorld world(Options(s.service.Url()));
    world.FramesUntil([&] { return world.LoggedIn(); });
    ASSERT_TRUE(world.LoggedIn());
    EXPECT_TRUE(world.log.Contains("Backend: logged"));

    std::vector<double> times;
    // The game's clock is in seconds: 1'800'000'123'456 ms arrives as 1'800'000'123.456 plus the
    // correction for the trip.
    game::TimeController::Instance().GetTime([&](double t) { times.push_back(t); });
    world.FramesUntil([&] { return !times.empty(); });
    ASSERT_EQ(times.size(), 1u);
    // The server's time plus half the round trip on loopback.
    EXPECT_GE(times[0], 1'800'000'123.456);
    // This leaves about 1.04 s for that correction, far more than loopback needs, so a busy
    // machine does not fail the test.
    EXPECT_LT(times[0], 1'800'000'124.5);
}

TEST(HttpClient, ServerDownSlowOrGarbledFailsTheLoginAsTheGameExpects) {
    // Sleeping 900 ms outlasts the client's 500 ms read timeout, so each attempt is given up
    // before the answer is sent.
    FakeServer slow([](const httplib::Request&, httplib::Response& r) {
        std::this_thread::sleep_for(900ms);
        GoodLogin({}, r);
    });
    FakeServer garbage([](const httplib::Request&, httplib::Response& r) { r.set_content("<html>oops", "text/html"); });
    // Well-formed JSON whose token is a number: parsing succeeds and the check of the field's type
    // has to reject it.
    FakeServer wrongFields([](const httplib::Request&, httplib::Response& r) {
        r.set_content(R"({"playerId":"1","sessionToken":42})", "application/json");
    });
    FakeServer refusing([](const httplib::Request&, httplib::Response& r) {
        r.status = 403;
        r.set_content(R"({"error":"banned"})", "application/json");
    });
    struct Case {
        std::string name, url, message;
        int attempts; // requests the server saw (0 when it is down)
        const std::atomic<int>* seen;
    };
    // Attempts show what is retried. Without an answer the client tries three times; an answer
    // that is unreadable or a 403 is final after one request. The refusal's message is the error
    // text from the server's body.
    const Case cases[] = {
        {"down", ClosedUrl(), "cannot reach the server", 0, nullptr},
        {"slow", slow.Url(), "cannot reach the server", 3, &slow.logins},
        {"garbage", garbage.Url(), "bad answer from the server", 1, &garbage.logins},
        {"wrong fields", wrongFields.Url(), "bad answer from the server", 1, &wrongFields.logins},
        {"refused", refusing.Url(), "banned", 1, &refusing.logins},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameWorld world(Options(c.url));
        world.FramesUntil([&] { return world.log.Contains("Something went wrong"); });
        EXPECT_FALSE(world.LoggedIn());
        // One line even for the slow server: the game hears of the failure once, after the last
        // attempt, and not once per attempt.
        EXPECT_EQ(world.log.Count("Something went wrong with your first API call.  :("), 1);
        EXPECT_TRUE(world.log.Contains("LoginWithCustomId failed: " + c.message));
        if (c.seen) {
            // The fake server counts before its handler sleeps, so the slow case already shows 3
            // here although a handler may still be running.
            EXPECT_EQ(c.seen->load(), c.attempts);
        }
        // No trusted clock: a time request waits (the login is not retried this run).
        bool answered = false;
        game::TimeController::Instance().GetTime([&](double) { answered = true; });
        // Ten frames are about 0.17 s of game time, with no waiting in real time.
        for (int i = 0; i < 10; ++i)
            world.platform.Frame(1.0f / 60.0f);
        EXPECT_FALSE(answered);
    }
}

TEST(HttpClient, BusyAndFailingServersAreRetriedAndAnExpiredSessionRenewed) {
    // The handler decrements first and then picks the status: request one goes from 2 to 1 and
    // gets 503, request two from 1 to 0 and gets 429, and request three finds 0 and logs in. Later
    // logins find a negative count and succeed too.
    std::atomic<int> failuresLeft{2};
    FakeServer flaky(
        [&](const httplib::Request& q, httplib::Response& r) {
            if (failuresLeft-- > 0) {
                r.status = failuresLeft == 1 ? 503 : 429;
                // Zero seconds asks for no pause, which keeps the retries quick.
                r.set_header("Retry-After", "0");
                return;
            }
            GoodLogin(q, r);
        },
        [&](const httplib::Request&, httplib::Response& r) {
            static std::atomic<int> calls{0};
            // The first clock request is refused with 401. The client then logs in again and
            // repeats the request by itself, so the game's callback sees a time and not an error.
            if (calls++ == 0) {
                r.status = 401; // the session has expired
                r.set_content(R"({"error":"session unknown or expired"})", "application/json");
                return;
            }
            r.set_content(R"({"serverTimeMs":5000})", "application/json");
        });
    GameWorld world(Options(flaky.Url()));
    world.FramesUntil([&] { return world.LoggedIn(); });
    ASSERT_TRUE(world.LoggedIn());
    EXPECT_EQ(flaky.logins.load(), 3) << "two refusals, then the login";

    std::vector<double> times;
    game::TimeController::Instance().GetTime([&](double t) { times.push_back(t); });
    world.FramesUntil([&] { return !times.empty(); });
    ASSERT_EQ(times.size(), 1u);
    // 5000 ms is 5.0 s; the tolerance covers the share of the round trip that is added.
    EXPECT_NEAR(times[0], 5.0, 0.5);
    EXPECT_EQ(flaky.logins.load(), 4) << "logged in again once";
    EXPECT_EQ(flaky.times.load(), 2);
}

TEST(HttpClient, AGarbledClockReachesTheClocksErrorPath) {
    // The login works, so the failure can come from the clock's answer alone: a string stands
    // where a number belongs.
    FakeServer server(GoodLogin, [](const httplib::Request&, httplib::Response& r) {
        r.set_content(R"({"serverTimeMs":"soon"})", "application/json");
    });
    GameWorld world(Options(server.Url()));
    world.FramesUntil([&] { return world.LoggedIn(); });
    std::vector<std::string> errors;
    // FAIL() returns from the lambda, not from the test; it marks the test failed and the wait
    // below goes on.
    game::TimeController::Instance().GetTime([](double) { FAIL() << "no time from garbage"; },
                                             [&](const std::string& e) { errors.push_back(e); });
    world.FramesUntil([&] { return !errors.empty(); });
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "bad answer from the server");
}

TEST(HttpClient, TwoDevicesOfOnePlayerNeverOverwriteNewerProgress) {
    SqliteService s;
    // Both clients post to one queue, so a single drain serves both. Callbacks run on this thread,
    // which is why the counter and the list below need no lock. The queue is declared first so
    // that it outlives the clients.
    engine::MainThreadQueue queue;
    sdk::HttpBackendClient phone(queue, Options(s.service.Url()));
    sdk::HttpBackendClient tablet(queue, Options(s.service.Url()));
    int loggedIn = 0;
    auto fail = [](const sdk::BackendError& e) { FAIL() << e.report; };
    phone.LoginWithCustomId("player-7", true, [&] { ++loggedIn; }, fail);
    tablet.LoginWithCustomId("player-7", true, [&] { ++loggedIn; }, fail);
    DrainUntil(queue, [&] { return loggedIn == 2; });
    ASSERT_EQ(loggedIn, 2);

    std::vector<std::string> seen;
    auto put = [&](sdk::HttpBackendClient& device, const char* name, std::int64_t base, int level) {
        // The base is the revision the device believes the server holds. The server accepts the
        // save if that is still true and stores it as the next revision; otherwise it refuses and
        // names its own.
        protocol::SavePutRequest save{base, {{"PLayerLevel", level}, {"money", 10.0 * level}}};
        device.PutSave(
            save, [&, name](std::int64_t r) { seen.push_back(std::string(name) + " saved " + std::to_string(r)); },
            [&, name](std::int64_t r) { seen.push_back(std::string(name) + " refused, newer " + std::to_string(r)); },
            fail);
        // Taking the size after sending loses nothing, because the answer is appended during a
        // drain. Waiting here keeps the puts strictly one after another, so the order of the list
        // is fixed.
        const std::size_t before = seen.size();
        DrainUntil(queue, [&] { return seen.size() > before; });
    };
    // Base 0 means no save is known yet. The server has none, so this becomes revision 1.
    put(phone, "phone", 0, 5);
    put(tablet, "tablet", 0, 2); // the tablet never saw the phone's save
    std::optional<protocol::SaveState> pulled;
    tablet.GetSave([&](const protocol::SaveState& state) { pulled = state; }, fail);
    DrainUntil(queue, [&] { return pulled.has_value(); });
    ASSERT_TRUE(pulled);
    // Still the phone's revision and level: the refused put changed nothing on the server.
    EXPECT_EQ(pulled->revision, 1);
    EXPECT_EQ(std::get<std::int32_t>(pulled->data.at("PLayerLevel")), 5);
    // Having pulled revision 1, the tablet now names the right base and its save becomes revision
    // 2. The phone still names 1 below and is refused in turn.
    put(tablet, "tablet", pulled->revision, 6);
    put(phone, "phone", 1, 7);
    EXPECT_EQ(seen, (std::vector<std::string>{"phone saved 1", "tablet refused, newer 1", "tablet saved 2",
                                              "phone refused, newer 2"}));
}

TEST(HttpClient, EventsAreDeliveredInBatches) {
    SqliteService s;
    engine::MainThreadQueue queue;
    sdk::HttpBackendClient client(queue, Options(s.service.Url()));
    bool loggedIn = false;
    client.LoginWithCustomId("events-1", true, [&] { loggedIn = true; }, {});
    DrainUntil(queue, [&] { return loggedIn; });
    protocol::EventsRequest batch;
    // 500 is the largest batch accepted; the fuzz test sends 501 as one too many. Odd events carry
    // a value and even ones none, so both forms travel in one batch.
    for (int i = 0; i < 500; ++i)
        batch.events.push_back({"floor_bought", i % 2 ? std::optional<float>(1.5f) : std::nullopt, 1000 + i});
    // -1 marks that no answer has come, since 0 would be a possible count.
    std::int64_t accepted = -1;
    client.SendEvents(batch, [&](std::int64_t n) { accepted = n; }, {});
    DrainUntil(queue, [&] { return accepted >= 0; });
    EXPECT_EQ(accepted, 500);
    // Counted in the storage itself, so the events were written and not merely acknowledged.
    EXPECT_EQ(s.storage.CountEvents(1), 500);
}

} // namespace
