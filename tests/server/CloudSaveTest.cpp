// The cloud save between two devices of one player, through the real service and the
// desktop's HTTP client: the second device is asked which progress to keep, with both
// sides' figures, and either answer leaves every save where the player chose.
#include "tests/server/ServerFixture.h"

#include "engine/log/Log.h"
#include "engine/input/Input.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/CloudSavePopup.h"
#include "game/core/SaveKeys.h"
#include "game/scene/GameSession.h"
#include "game/services/CloudSync.h"
#include "game/ui/UIPopup.h"
#include "platform/headless/HeadlessPlatform.h"
#include "sdk/ads/HouseAdNetwork.h"
#include "sdk/backend/HttpBackendClient.h"
#include "sdk/backend/Protocol.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using server_tests::SqliteService;
namespace keys = game::keys;
namespace protocol = sdk::protocol;
constexpr float kFrame = 1.0f / 60.0f;

// One device: its own store and game, logged in as the same player as every other.
class Device {
public:
    // The store is filled before the game starts, so the game loads these figures as its saved
    // progress. The device id is set before that too, because both devices must log in as the same
    // player.
    Device(const std::string& url, int level, double money) : client(platform.GetEngine().Queue(), Options(url)) {
        platform.GetEngine().App().deviceId = "one-player";
        platform.Store().SetInt(keys::PlayerLevel, level);
        platform.Store().SetDouble(keys::Money, money);
        StartGame();
        game::CloudSync::Hooks hooks;
        hooks.pull = [this](auto onSave, auto onError) { client.GetSave(std::move(onSave), std::move(onError)); };
        hooks.push = [this](auto save, auto onSaved, auto onConflict, auto onError) {
            client.PutSave(std::move(save), std::move(onSaved), std::move(onConflict), std::move(onError));
        };
        hooks.ask = [this](const game::SaveFigures& local, const game::SaveFigures& cloud, game::CloudSync::Choose c) {
            // The session is looked up when the question is asked, not captured beforehand,
            // because adopting a save replaces it.
            session->Objects().cloudSavePopup->Ask(local, cloud, std::move(c));
        };
        // Between frames, as the desktop game does it: never inside the tick running the scene.
        hooks.adopt = [this](std::function<void()> replaceStore) { m_pendingAdopt = std::move(replaceStore); };
        // The sync reads this hand-driven clock, so a test can skip ahead instead of waiting out
        // the 10 s given below.
        hooks.clock = [this] { return now; };
        sync = std::make_unique<game::CloudSync>(platform.Store(), std::move(hooks), 10s);
    }
    ~Device() {
        // The sync goes first because its hooks reach into the session, the client and the store.
        sync.reset();
        session.reset();
        sdk::AdNetwork::SetCurrent(nullptr);
    }

    // Frames of real time until `done` (for at most a few seconds); the host's part of
    // the cloud save runs in each, as the desktop game runs it.
    void FramesUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            // The order in a pass: the frame delivers network answers and runs the game, then a
            // pending adoption is carried out, and then the sync gets its tick.
            platform.Frame(kFrame);
            if (m_pendingAdopt) {
                // The running game is torn down before the store changes under it, and the new one
                // then loads the replaced figures. The exchange empties the pending slot before
                // the call, so the replacement runs once and Adopting() turns false.
                session.reset();
                std::exchange(m_pendingAdopt, nullptr)();
                StartGame();
            }
            now += 16ms;
            // The sync needs a logged-in client, so it starts on the first pass that finds one.
            // The flag stays set when the game is restarted, so the sync is not started twice.
            if (!m_started && client.IsLoggedIn()) m_started = true, sync->Start();
            sync->Tick();
            std::this_thread::sleep_for(1ms);
        }
    }
    void Settle() {
        // Being idle is not enough: before the login the sync has not begun, so the started flag
        // is required as well.
        FramesUntil([&] { return m_started && !sync->Busy(); });
    }
    bool Adopting() const { return bool(m_pendingAdopt); }
    std::string TextOf(std::string_view name) {
        return session->GetScene().Find(name)->GetComponent<engine::Text>()->GetText();
    }
    void Tap(std::string_view name) {
        auto* rt = session->GetScene().Find(name)->GetComponent<engine::RectTransform>();
        // Pointer input is in screen units, so the canvas centre is multiplied by the canvas
        // scale: a centre at (100, 50) with scale 2 is pressed at (200, 100).
        const engine::Vec2 p{rt->CanvasRect().Center().x * rt->CanvasScale(),
                             rt->CanvasRect().Center().y * rt->CanvasScale()};
        platform.GetEngine().GetInput().PointerDown(0, p);
        // The press is held for about six frames and the release gets one of its own, so the UI
        // sees them as separate events.
        platform.Advance(0.1f, kFrame);
        platform.GetEngine().GetInput().PointerUp(0, p);
        platform.Advance(kFrame, kFrame);
    }
    std::string OpenPopup() {
        // Two devices live in one process, and the open popup is looked up through a static call.
        // Entering this session's context makes the answer belong to this device.
        engine::Context::Use use(session->GetContext());
        game::UIPopup* open = game::UIPopup::CurrentOpen();
        return open ? open->GetGameObject().Name() : "";
    }
    // The default of -1 tells a missing key from a stored zero.
    double Money() { return platform.Store().GetDouble(keys::Money, -1); }
    int Level() { return platform.Store().GetInt(keys::PlayerLevel, -1); }

    platform::HeadlessPlatform platform;
    sdk::HttpBackendClient client;
    std::unique_ptr<game::GameSession> session;
    std::unique_ptr<game::CloudSync> sync;
    std::chrono::steady_clock::time_point now{};

private:
    static sdk::HttpBackendOptions Options(const std::string& url) {
        sdk::HttpBackendOptions options;
        options.baseUrl = url;
        options.connectTimeout = options.readTimeout = 1000ms;
        return options;
    }
    void StartGame() {
        session = std::make_unique<game::GameSession>(
            platform.GetEngine(), game::GameSession::Options{std::make_shared<sdk::HouseAdNetwork>(), &client});
        // Half a second of frames lets the new session settle before a test looks at it.
        platform.Advance(0.5f, kFrame);
    }
    bool m_started = false;
    std::function<void()> m_pendingAdopt;
};

// Reads the save with a separate plain client logged in under the devices' id, so the result is
// what the server holds and not what a device believes.
protocol::SaveState ServerSave(const std::string& url) {
    server_tests::HttpClient http(url);
    auto login = http.Post(protocol::LoginPath, R"({"kind":"custom","id":"one-player","titleId":"EGGT0"})",
                           "application/json");
    EXPECT_TRUE(login && login->status == 200);
    const std::string token = server_tests::ParseJson(login->body).value("sessionToken", "");
    auto answer = http.Get(protocol::SavePath, server_tests::Bearer(token));
    protocol::SaveState save;
    std::string error;
    EXPECT_TRUE(answer && protocol::Parse(answer->body, save, error)) << error;
    return save;
}

double MoneyIn(const protocol::SaveData& data) {
    // Uses the sync's own reading of a save, so the amounts compared are the figures it works
    // with.
    return game::CloudSync::FiguresOf(data).balance;
}

TEST(CloudSave, TheSecondDeviceIsAskedWithBothSidesFiguresAndEitherChoiceHolds) {
    // Both passes build a new service and new devices, so the second choice starts from the same
    // conflict as the first.
    for (const bool keepCloud : {true, false}) {
        SCOPED_TRACE(keepCloud ? "keep the cloud's" : "keep this device's");
        engine::LogCapture log;
        SqliteService s;
        Device first(s.service.Url(), 7, 2'500'000);
        first.Settle();
        ASSERT_EQ(first.sync->Revision(), 1) << "the first device's save went up";
        EXPECT_EQ(first.OpenPopup(), "") << "nothing newer to ask about";

        // This device has its own progress and has seen no revision, while the server holds
        // revision 1. Neither side can be taken silently, so the popup must appear.
        Device second(s.service.Url(), 2, 500);
        second.FramesUntil([&] { return second.OpenPopup() == "CloudSavePopup"; });
        ASSERT_EQ(second.OpenPopup(), "CloudSavePopup");
        second.platform.Advance(0.5f, kFrame); // the player reads it first
        EXPECT_EQ(second.TextOf("CloudSaveLocalLevel"), "Level 2");
        EXPECT_EQ(second.TextOf("CloudSaveLocalBalance"), "$500");
        EXPECT_EQ(second.TextOf("CloudSaveCloudLevel"), "Level 7");
        EXPECT_EQ(second.TextOf("CloudSaveCloudBalance"), "$2.5M");
        // Neither store was given floors, so both sides must show the same text.
        EXPECT_EQ(second.TextOf("CloudSaveCloudFloors"), second.TextOf("CloudSaveLocalFloors"));

        second.Tap(keepCloud ? "CloudKeepCloudButton" : "CloudKeepLocalButton");
        EXPECT_NE(second.OpenPopup(), "CloudSavePopup");
        // Three things must end: the restart with the adopted save, the network traffic, and any
        // popup that follows the choice.
        second.FramesUntil([&] { return !second.Adopting() && !second.sync->Busy() && second.OpenPopup().empty(); });
        if (keepCloud) {
            EXPECT_EQ(second.Level(), 7);
            EXPECT_EQ(second.Money(), 2'500'000) << "the game runs on the cloud's progress";
            // Still 1: taking the cloud's save writes nothing back.
            EXPECT_EQ(second.sync->Revision(), 1);
            EXPECT_EQ(MoneyIn(ServerSave(s.service.Url()).data), 2'500'000);
        } else {
            EXPECT_EQ(second.Level(), 2);
            EXPECT_EQ(second.sync->Revision(), 2) << "written as the revision after the cloud's";
            // Compared with the device's present balance and not with 500, since its game has been
            // running meanwhile.
            EXPECT_EQ(MoneyIn(ServerSave(s.service.Url()).data), second.Money());

            // The first device's next save is refused; it pulls and asks instead of losing either.
            first.platform.Store().SetDouble(keys::Money, 2'600'000);
            // 11 s is past the sync's 10 s, so the changed balance is due to be sent. It still
            // builds on revision 1 while the server holds 2.
            first.now += 11s;
            first.FramesUntil([&] { return first.OpenPopup() == "CloudSavePopup"; });
            EXPECT_EQ(first.OpenPopup(), "CloudSavePopup");
            EXPECT_TRUE(log.Contains("the server holds a newer revision (2)"));
            // The refused save left the second device's progress in place on the server.
            EXPECT_EQ(MoneyIn(ServerSave(s.service.Url()).data), second.Money());
        }
    }
}

} // namespace
