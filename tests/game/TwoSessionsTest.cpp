// Two games at once in one process, each with its own store, backend, ad network and
// analytics, stepped frame by frame in turn: neither sees the other's state, and
// either may end first.
#include "engine/render/Camera.h"
#include "engine/scene/Context.h"
#include "engine/scene/GameObject.h"
#include "game/core/GameController.h"
#include "game/core/SaveKeys.h"
#include "game/core/TimeController.h"
#include "game/scene/GameSession.h"
#include "game/selling/Depot.h"
#include "platform/headless/HeadlessPlatform.h"
#include "sdk/ads/ScriptedAdNetwork.h"
#include "sdk/analytics/RecordingAnalytics.h"
#include "sdk/backend/ScriptedBackend.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace {

constexpr float kFrame = 1.0f / 60.0f;

struct Game {
    Game(double money, int64_t backendSeconds) {
        platform.Store().SetDouble(game::keys::Money, money);
        backend.SetTime(sdk::ServerTime(std::chrono::seconds(backendSeconds)));
        game::GameSession::Options options;
        options.ads = std::make_shared<sdk::ScriptedAdNetwork>();
        options.backend = &backend;
        options.analytics = analytics;
        session = std::make_unique<game::GameSession>(platform.GetEngine(), options);
    }
    game::GameController& Controller() { return *session->Objects().gameController; }
    double Stored(std::string_view key) { return platform.Store().GetDouble(key, -1); }

    platform::HeadlessPlatform platform;
    sdk::ScriptedBackend backend{platform.GetEngine().Queue()};
    std::unique_ptr<game::GameSession> session;
    std::shared_ptr<sdk::RecordingAnalytics> analytics = std::make_shared<sdk::RecordingAnalytics>();
};

TEST(TwoSessions, RunSideBySideWithTheirOwnStoresServicesAndSingletons) {
    auto a = std::make_unique<Game>(1000, 1'700'000'000);
    auto b = std::make_unique<Game>(3, 1'800'000'000);
    // Frames in turn, for nearly seven minutes of each game: chickens walk, trucks sell.
    for (int i = 0; i < 400 * 60; ++i) {
        a->platform.Frame(kFrame);
        b->platform.Frame(kFrame);
    }
    EXPECT_GT(a->Controller().MoneyAmount(), 1000);
    EXPECT_GT(b->Controller().MoneyAmount(), 3);
    EXPECT_LT(b->Controller().MoneyAmount(), 1000);

    // The static facades answer with the session whose context is current.
    for (Game* g : {a.get(), b.get()}) {
        engine::Context::Use use(g->session->GetContext());
        EXPECT_EQ(game::GameController::Instance(), &g->Controller());
        EXPECT_EQ(game::Depot::Instance(), g->session->Objects().depot.Get());
        // The camera pointer input casts its rays from.
        EXPECT_EQ(engine::Camera::Main(), g->session->Objects().camera->GetComponent<engine::Camera>());
    }
    {
        engine::Context::Use use(a->session->GetContext());
        EXPECT_NEAR(game::TimeController::Instance().CurrentTime().Value(), 1'700'000'400, 2);
        a->session->Objects().depot->Upgrade();
    }
    {
        engine::Context::Use use(b->session->GetContext());
        EXPECT_NEAR(game::TimeController::Instance().CurrentTime().Value(), 1'800'000'400, 2);
    }
    EXPECT_EQ(a->analytics->Count("Game:Pipe:Upgrade"), 1);
    EXPECT_EQ(b->analytics->Count("Game:Pipe:Upgrade"), 0);
    EXPECT_EQ(a->analytics->InitializeCount(), 1);
    EXPECT_EQ(b->analytics->InitializeCount(), 1);

    // A pause saves each game into its own store.
    a->platform.GetEngine().NotifyPause(true);
    b->platform.GetEngine().NotifyPause(true);
    EXPECT_EQ(a->Stored(game::keys::Money), a->Controller().MoneyAmount());
    EXPECT_EQ(b->Stored(game::keys::Money), b->Controller().MoneyAmount());
    EXPECT_EQ(a->platform.Store().GetInt(game::keys::DepotLevel, -1), 1);
    EXPECT_EQ(b->platform.Store().GetInt(game::keys::DepotLevel, -1), 0);
    a->platform.GetEngine().NotifyPause(false);
    b->platform.GetEngine().NotifyPause(false);

    // The first game ends before the second, which plays on alone.
    a.reset();
    const double before = b->Controller().MoneyAmount();
    const double eggsBefore = b->session->Objects().depot->EggsAdded();
    for (int i = 0; i < 200 * 60; ++i) b->platform.Frame(kFrame);
    EXPECT_GT(b->session->Objects().depot->EggsAdded(), eggsBefore);
    EXPECT_GT(b->Controller().MoneyAmount(), before);
    EXPECT_EQ(game::GameController::Instance(), &b->Controller());
}

} // namespace
