// The game controller: how writes of the balance grow lifetime earnings, the super eggs
// a prestige would grant, sales with and without the boost, the 30-second save through
// the clock, offline income at start, what pausing and quitting write, the prestige
// reset, the first start on an empty store and the development keys.
#include "engine/input/Input.h"
#include "engine/input/PointerEventData.h"
#include "engine/log/Log.h"
#include "engine/scene/Scene.h"
#include "game/core/GameController.h"
#include "game/core/GameStatics.h"
#include "game/core/SaveKeys.h"
#include "game/core/TimeController.h"
#include "game/production/Floor.h"
#include "game/production/FloorManager.h"
#include "game/scene/GameSession.h"
#include "game/selling/Depot.h"
#include "game/selling/PlayerLevel.h"
#include "game/services/Ad2XIncome.h"
#include "game/services/GameConfig.h"
#include "game/ui/CrateFill.h"
#include "game/ui/OfflineIncomePopup.h"
#include "game/ui/UIPopup.h"
#include "platform/headless/HeadlessPlatform.h"
#include "sdk/ads/ScriptedAdNetwork.h"
#include "sdk/analytics/RecordingAnalytics.h"
#include "sdk/backend/ScriptedBackend.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

// Drives the game controller on a headless platform in steps of one frame and checks the balance,
// the events it raises and the keys it writes. Cases about money and development keys use a bare
// scene with no backend. Cases about saving and starting run the whole session over a scripted
// backend and ad network, so the time of day is whatever the script answers. The store has to be
// filled before the session starts; several cases clear it later, so that the keys found
// afterwards come from the step under test.
constexpr float kFrame = 1.0f / 60.0f;
// The backend's clock in these tests: 2027-01-15 08:00:00 UTC.
constexpr double kNow = 1'800'000'000.0;

// The conversion cuts off everything below a millisecond, so a time with a longer fraction comes
// back slightly earlier than it went in.
sdk::ServerTime At(double seconds) {
    return sdk::ServerTime(std::chrono::milliseconds(static_cast<int64_t>(seconds * 1000.0)));
}

// The keys of the game's save; the achievements' own ("ach_...", written with each save)
// are checked where achievements are earned.
std::set<std::string> Keys(const engine::PreferencesStore& store) {
    std::set<std::string> keys;
    store.ForEach([&](std::string_view key, const engine::PreferenceValue&) {
        // The prefix is left out here so that the exact comparisons of key sets do not depend on
        // which achievements exist.
        if (!key.starts_with("ach_")) keys.emplace(key);
    });
    return keys;
}

// Matches on the beginning of a line, for messages that go on with a changing number.
int LinesStartingWith(const engine::LogCapture& log, std::string_view prefix) {
    int n = 0;
    for (const auto& line : log.Lines())
        if (line.text.starts_with(prefix)) ++n;
    return n;
}

// A scene with the game controller alone, or with a depot and a boost beside it. There
// is no backend, so the clock never answers.
class BareController {
public:
    // The statics are cleared before anything is created, so that nothing left by an earlier case
    // reaches this scene. The recorder is installed before the scene loads, and the depot and
    // boost are added before it too, so all components start together.
    explicit BareController(bool withDepotAndBoost = false) {
        game::ResetGameStatics();
        analytics = &sdk::RecordingAnalytics::InstallNew();
        scene = std::make_unique<engine::Scene>(platform.GetEngine());
        controller = &scene->CreateObject("GameController").AddComponent<game::GameController>();
        if (withDepotAndBoost) {
            depot = &scene->CreateObject("Depot").AddComponent<game::Depot>();
            boost = &scene->CreateObject("Boost").AddComponent<game::Ad2XIncome>();
        }
        scene->Load();
    }
    BareController(const BareController&) = delete;
    // The scene goes first, while the statics and the analytics its components may use are still
    // in place. The statics are cleared next, and the recorder is taken out last.
    ~BareController() {
        scene.reset();
        game::ResetGameStatics();
        sdk::Analytics::Install(nullptr);
    }

    void Frame() { platform.Frame(kFrame); }

    // Declared before the scene because the scene is built on this platform's engine and must not
    // outlive it.
    platform::HeadlessPlatform platform;
    sdk::RecordingAnalytics* analytics = nullptr;
    std::unique_ptr<engine::Scene> scene;
    // The scene owns the three components, so these pointers end with it. The depot and the boost
    // stay null unless the constructor was asked for them.
    game::GameController* controller = nullptr;
    game::Depot* depot = nullptr;
    game::Ad2XIncome* boost = nullptr;
};

// The whole game scene over a scripted backend and a scripted ad network, on a store
// a case fills before the start.
class GameRun {
public:
    GameRun() {
        analytics = &sdk::RecordingAnalytics::InstallNew();
        backend.SetTime(At(kNow));
    }
    GameRun(const GameRun&) = delete;
    // The session is ended first, while the ad network and the recorder it was started with are
    // still installed.
    ~GameRun() {
        session.reset();
        sdk::AdNetwork::SetCurrent(nullptr);
        sdk::Analytics::Install(nullptr);
    }

    engine::PreferencesStore& Store() { return platform.Store(); }
    engine::Engine& Engine() { return platform.GetEngine(); }

    // Builds the session from what the store holds at this moment; keys written later are too late
    // for loading. The accessors below go through the session and may be used only after this
    // call.
    void Start() {
        game::GameSession::Options options;
        options.ads = ads;
        options.backend = &backend;
        session = std::make_unique<game::GameSession>(Engine(), options);
        // The gauge shows the fill as it is given, so the tests can read it back.
        game::CrateFill* crate = Offline().CrateFill.Get();
        crate->FillMin = 0;
        crate->FillMax = 1;
    }
    void Frame() { platform.Frame(kFrame); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            Frame();
    }
    void Advance(float seconds) { platform.Advance(seconds, kFrame); }

    game::GameController& Controller() { return *session->Objects().gameController; }
    game::OfflineIncomePopup& Offline() { return *session->Objects().offlineIncomePopup; }
    game::FloorManager& Floors() { return *session->Objects().floorManager; }
    game::Depot& Depot() { return *session->Objects().depot; }
    game::PlayerLevel& Player() { return *session->Objects().playerLevel; }
    double Clock() { return game::TimeController::Instance().CurrentTime().Value(); }

    // The order of these members matters: the backend is built from the platform's queue, and the
    // log capture has to exist before Start creates the session, or the lines written while
    // loading would be lost.
    platform::HeadlessPlatform platform;
    sdk::ScriptedBackend backend{platform.GetEngine().Queue()};
    std::shared_ptr<sdk::ScriptedAdNetwork> ads = std::make_shared<sdk::ScriptedAdNetwork>();
    sdk::RecordingAnalytics* analytics = nullptr;
    engine::LogCapture log;
    std::unique_ptr<game::GameSession> session;
};

// ---- the balance -------------------------------------------------------------------

TEST(GameControllerMoney, AWriteAddsTheWholeNewBalanceToLifetimeEarningsWhenItRises) {
    struct Case {
        const char* name;
        bool subscribed;
        double from, to;
        // The amount added is the whole new balance. Going from 100 to 150 takes lifetime earnings
        // from 1000 to 1150, not to 1050.
        double lifetimeAdded;
        std::vector<double> raised;
    };
    const Case cases[] = {
        {"100 to 150 adds the new balance, not the increase", true, 100, 150, 150, {150}},
        {"150 back to 100 is told but adds nothing", true, 150, 100, 0, {100}},
        {"the same balance raises nothing", true, 100, 100, 0, {}},
        {"without a subscriber only the balance changes", false, 100, 150, 0, {}},
        {"spending everything", true, 100, 0, 0, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BareController world;
        game::GameController& gc = *world.controller;
        gc.SetMoneyAmount(c.from); // nobody listens yet: no growth
        // A starting value other than zero tells adding apart from overwriting.
        gc.LifetimeEarnings = 1000;
        std::vector<double> raised;
        // Declared outside the condition so that the subscription lasts until the write below.
        // Left empty, it stands for the case in which nobody listens and lifetime earnings do not
        // grow.
        engine::Subscription listening;
        if (c.subscribed) listening = gc.MoneyAmountChanged.Subscribe([&](double v) { raised.push_back(v); });

        gc.SetMoneyAmount(c.to);

        EXPECT_EQ(gc.MoneyAmount(), c.to);
        EXPECT_EQ(gc.LifetimeEarnings, 1000 + c.lifetimeAdded);
        EXPECT_EQ(raised, c.raised);
    }
}

TEST(GameControllerMoney, SuperEggsAvailableIsTheFloorOf150TimesTheRootOfLifetimeOver1e15) {
    // The pairs sit on both sides of a step. For 4.45e10 the root of 4.45e-5 is about 0.00667, and
    // 150 times that is just over 1; 4.44e10 stays just under and gives 0. For 1e13 the root is
    // 0.1, which gives 15.
    const std::pair<double, double> cases[] = {
        {0, 0},         {4.44e10, 0}, {4.45e10, 1}, {1e13, 15},
        {9.99e14, 149}, {1e15, 150},  {4e15, 300},  {1e17, 1500},
    };
    BareController world;
    for (const auto& [lifetime, available] : cases) {
        world.controller->LifetimeEarnings = lifetime;
        EXPECT_EQ(world.controller->SuperEggsAvailable(), available) << lifetime;
    }
}

TEST(GameControllerMoney, ASaleCreditsThePriceTimesTheEggsTwiceDuringTheBoostThenTellsOfTheEggs) {
    struct Case {
        const char* name;
        double superEggs; // the price of one egg is 1 + 0.03 per super egg
        bool boost;
        double eggs;
        double credited;
    };
    const Case cases[] = {
        {"plain", 0, false, 10, 10},
        {"boosted", 0, true, 10, 20},
        {"plain at 2.5 an egg", 50, false, 4, 10},
        {"boosted at 2.5 an egg", 50, true, 10, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BareController world(true);
        game::GameController& gc = *world.controller;
        gc.SuperEggs.SetValue(c.superEggs);
        // Time left on the boost is what doubles a sale; at 0 the plain price applies.
        world.boost->BoostTimeLeft = c.boost ? 300 : 0;
        gc.SetMoneyAmount(100);
        // Cleared after the balance is set, so that what is found later comes from the sale alone.
        gc.LifetimeEarnings = 0;
        // Both events write into one list, which makes their order visible: the money has to be
        // told before the eggs.
        std::vector<std::string> told;
        auto money =
            gc.MoneyAmountChanged.Subscribe([&](double v) { told.push_back("money " + std::to_string(v)); });
        auto sold = gc.OnEggsSold.Subscribe([&](double n) { told.push_back("sold " + std::to_string(n)); });

        gc.SellEggs(c.eggs);

        EXPECT_EQ(gc.MoneyAmount(), 100 + c.credited);
        // Lifetime earnings take in the whole balance after the sale. Ten boosted eggs at 2.5
        // credit 50, the balance becomes 150, and 150 is added rather than 50.
        EXPECT_EQ(gc.LifetimeEarnings, 100 + c.credited);
        // The second event carries the number of eggs and not their value, and the boost does not
        // change it.
        EXPECT_EQ(told, (std::vector<std::string>{"money " + std::to_string(100 + c.credited),
                                                  "sold " + std::to_string(c.eggs)}));
    }
}

TEST(GameControllerMoney, DevelopmentKeysWorkOnlyInDevelopmentBuilds) {
    struct Case {
        bool developmentBuild;
        bool up, down;
        double money, superEggs;
    };
    // The amounts are for three frames with the key held: Up gives 1e7 money a frame and Down
    // gives 100 super eggs a frame. With both held, both apply.
    const Case cases[] = {
        {true, true, false, 3e7, 0},
        {true, false, true, 0, 300},
        {true, true, true, 3e7, 300},
        {false, true, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "development " << c.developmentBuild << " up " << c.up << " down " << c.down);
        BareController world;
        engine::Engine& engine = world.platform.GetEngine();
        // Set after the scene has loaded, so the controller has to look at the flag while the
        // frames run and not only at its start.
        engine.App().developmentBuild = c.developmentBuild;
        engine.GetInput().SetKey(engine::Key::Up, c.up);
        engine.GetInput().SetKey(engine::Key::Down, c.down);
        for (int i = 0; i < 3; ++i)
            world.Frame();
        EXPECT_EQ(world.controller->MoneyAmount(), c.money);
        EXPECT_EQ(world.controller->SuperEggs.Value(), c.superEggs);
    }
}

// ---- saving ------------------------------------------------------------------------

TEST(GameControllerSave, EveryThirtySecondsWithTheTimeOfTheClock) {
    GameRun run;
    run.Start();
    std::vector<double> saveTimes, savedMoney;
    auto saves = run.Controller().OnGameSave.Subscribe([&] {
        // Time and balance are noted inside the event, because both move on with the following
        // frames and could not be compared with the stored values later.
        saveTimes.push_back(run.Clock());
        savedMoney.push_back(run.Controller().MoneyAmount());
    });

    run.Advance(29.5f);
    EXPECT_TRUE(saveTimes.empty());
    // The default of -1 stands for an absent key, since a stored time cannot be mistaken for it
    // here.
    EXPECT_EQ(run.Store().GetDouble(game::keys::Timestamp, -1), -1);

    // Brings the total to 30.5 s, past the first save but far from the second.
    run.Advance(1.0f);
    ASSERT_EQ(saveTimes.size(), 1u);
    // The clock took the backend's answer at start and advanced with the frames since.
    EXPECT_NEAR(saveTimes[0], kNow + 30, 3 * kFrame);
    EXPECT_EQ(run.Store().GetDouble(game::keys::Timestamp, -1), saveTimes[0]);
    EXPECT_EQ(run.Store().GetDouble(game::keys::Money, -1), savedMoney[0]);
    EXPECT_EQ(run.Store().GetDouble(game::keys::LifetimeMoney, -1), run.Controller().LifetimeEarnings);
    EXPECT_EQ(run.Store().GetDouble(game::keys::SuperEggs, -1), 0);
    // The single request is the one made at the start. The save takes its time from the running
    // clock and does not ask again.
    EXPECT_EQ(run.backend.Count(sdk::ScriptedBackend::RequestKind::ServerTime), 1)
        << "a valid clock answers the timer itself";

    run.Advance(30.0f);
    ASSERT_EQ(saveTimes.size(), 2u);
    EXPECT_NEAR(saveTimes[1] - saveTimes[0], 30, 2 * kFrame);
    EXPECT_EQ(run.Store().GetDouble(game::keys::Timestamp, -1), saveTimes[1]);
}

TEST(GameControllerSave, ATickWhoseTimeRequestFailsSavesNothingAndLogs) {
    GameRun run;
    run.Start();
    run.Frames(3);
    // After a pause the clock must ask the backend again, which now fails.
    run.backend.FailTime("server down");
    // Pausing makes the clock's time unusable and resuming asks for a new one. The failure is set
    // before this, so the clock is left without a time.
    run.Engine().NotifyPause(true);
    run.Engine().NotifyPause(false);
    run.Frames(2);
    EXPECT_EQ(run.log.Count("TimeController:OnError: server down"), 1) << "the resume's offline check";
    int saves = 0;
    // Subscribed after the pause, which saves on its own, so the counter sees just what the timer
    // does.
    auto counting = run.Controller().OnGameSave.Subscribe([&] { ++saves; });
    // Removes what loading and pausing wrote; any key found at the end would come from the failed
    // tick.
    run.Store().Clear();

    // Long enough for one tick of the 30-second timer but not for two, which the single log line
    // below relies on.
    run.Advance(31.0f);

    EXPECT_EQ(saves, 0);
    EXPECT_TRUE(Keys(run.Store()).empty());
    EXPECT_EQ(run.log.Count("GameController: server down"), 1);
    // One request at the start, one on resuming and one from the tick.
    EXPECT_EQ(run.backend.Count(sdk::ScriptedBackend::RequestKind::ServerTime), 3);
}

TEST(GameControllerSave, QuittingPausingAndMayEndEachWriteEverything) {
    // One list serves all three cases, so a component that saves on quitting but not on pausing
    // would show up as a missing key.
    const std::set<std::string> everything = {"gc_ts",     "money",         "lt_money", "supereggs",
                                              "HoneyInPipe", "PipeLevel",   "floors_amount", "floor_1",
                                              "PLayerLevel", "PlayerTotalSold"};
    struct Case {
        const char* name;
        std::function<void(engine::Engine&)> act;
        std::set<std::string> written;
    };
    const Case cases[] = {
        {"quit", [](engine::Engine& e) { e.NotifyQuit(); }, everything},
        {"pause", [](engine::Engine& e) { e.NotifyPause(true); }, everything},
        {"page hidden", [](engine::Engine& e) { e.NotifyMayEnd(); }, everything},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameRun run;
        run.Start();
        // Lets the clock move on from the backend's answer, so the stored time can be told from
        // the time of the start.
        run.Advance(5.0f);
        run.Controller().SetMoneyAmount(12345);
        run.Store().Clear();

        // No frame is run between this call and the checks, so the save has to be complete when
        // the notification returns.
        c.act(run.Engine());

        EXPECT_EQ(Keys(run.Store()), c.written);
        EXPECT_EQ(run.Store().GetDouble(game::keys::Timestamp, -1), run.Clock());
        EXPECT_GT(run.Clock(), kNow + 4);
    }
}

TEST(GameControllerSave, ResetZeroesTheBalanceKeepsSuperEggsAndSavesTheStartingState) {
    GameRun run;
    auto& store = run.Store();
    // Every value differs from its starting state, so a part that the reset passes over shows up
    // in what is written afterwards.
    store.SetDouble("money", 5000);
    store.SetDouble("lt_money", 1e12);
    store.SetDouble("supereggs", 7);
    store.SetDouble("HoneyInPipe", 500);
    store.SetInt("PipeLevel", 4);
    store.SetInt("floors_amount", 2);
    store.SetInt("floor_1", 12);
    store.SetInt("floor_2", 9);
    store.SetInt("PLayerLevel", 6);
    store.SetDouble("PlayerTotalSold", 1e4);
    run.Start();
    run.Frames(3);
    game::GameController& gc = run.Controller();
    ASSERT_EQ(gc.MoneyAmount(), 5000);
    ASSERT_EQ(gc.LifetimeEarnings, 1e12);
    std::vector<double> told;
    auto money = gc.MoneyAmountChanged.Subscribe([&](double v) { told.push_back(v); });
    // The loaded keys are removed, so the map compared below holds just what the reset itself
    // saves.
    store.Clear();

    gc.Reset();

    EXPECT_EQ(gc.MoneyAmount(), 0);
    EXPECT_EQ(gc.LifetimeEarnings, 0);
    EXPECT_EQ(gc.SuperEggs.Value(), 7);
    // The balance is told once, as 0. A fall adds nothing, so lifetime earnings also stay at zero
    // after being cleared.
    EXPECT_EQ(told, std::vector<double>{0});
    const std::map<std::string, double> written = {
        {"gc_ts", run.Clock()}, {"money", 0},           {"lt_money", 0},      {"supereggs", 7},
        {"HoneyInPipe", 0},     {"PipeLevel", 0},       {"floors_amount", 1}, {"floor_1", 1},
        {"PLayerLevel", 1},     {"PlayerTotalSold", 0},
    };
    std::map<std::string, double> found;
    store.ForEach([&](std::string_view key, const engine::PreferenceValue& value) {
        // The store keeps whole and floating numbers in one variant. Widening both to double lets
        // a single map compare them all.
        if (!key.starts_with("ach_")) // the achievements' own, which a prestige keeps
            std::visit([&](auto v) { found[std::string(key)] = static_cast<double>(v); }, value);
    });
    EXPECT_EQ(found, written) << "floor_2 is not written: the old key stays unread";
}

// ---- the first start and offline income --------------------------------------------

TEST(GameControllerStart, AnEmptyStoreGivesTheFirstStartState) {
    GameRun run;
    run.Start();
    run.Frames(5);

    game::GameController& gc = run.Controller();
    EXPECT_EQ(gc.MoneyAmount(), 0);
    EXPECT_EQ(gc.LifetimeEarnings, 0);
    EXPECT_EQ(gc.SuperEggs.Value(), 0);
    EXPECT_EQ(run.Store().GetDouble(game::keys::Timestamp, -1), -1) << "no timestamp until the first save";
    // The line is written when a stored time is found at the start, and here there is none.
    EXPECT_EQ(LinesStartingWith(run.log, "Elapsed: "), 0);
    EXPECT_EQ(game::UIPopup::CurrentOpen(), nullptr);
    EXPECT_EQ(run.Depot().Amount, 0);
    EXPECT_EQ(run.Depot().Level, 0);
    ASSERT_EQ(run.Floors().Floors.size(), 1u);
    EXPECT_EQ(run.Floors().Floors[0]->Stage, 1);
    EXPECT_EQ(run.Floors().Floors[0]->Level, 1);
    EXPECT_EQ(run.Player().CurrentLevel, 1);
    EXPECT_EQ(run.Player().TotalSoldAmount, 0);
    EXPECT_TRUE(game::GameConfig::AllowAD());
    EXPECT_EQ(run.analytics->InitializeCount(), 1);
    EXPECT_EQ(run.Engine().GetTime().TargetFrameRate(), 60);
    EXPECT_TRUE(run.Engine().App().keepScreenAwake);
}

TEST(GameControllerStart, OfflineIncomeCountsAtMostADayAndOnlyBeyondTwoMinutes) {
    struct Case {
        const char* name;
        // The optional keeps a missing key apart from a stored 0. Neither gives an offer, but
        // afterwards the first is still absent and the second is still 0.
        std::optional<double> stamp; // stored "gc_ts"; none: never saved
        bool offered;
        double counted; // seconds that earn
        float fill;
        double stampAfter; // -1: still absent
    };
    const Case cases[] = {
        {"never saved", std::nullopt, false, 0, 0, -1},
        {"saved without a time", 0.0, false, 0, 0, 0},
        {"120 s away", kNow - 120, false, 0, 0, kNow},
        {"121 s away", kNow - 121, true, 121, static_cast<float>(121.0 / 86400.0), kNow},
        {"a day away", kNow - 86400, true, 86400, 1, kNow},
        {"two days away", kNow - 2 * 86400, true, 86400, 1, kNow},
        {"the clock is earlier than the stamp", kNow + 500, false, 0, 0, kNow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameRun run;
        if (c.stamp) run.Store().SetDouble("gc_ts", *c.stamp);
        // Two floors with levels give a rate above zero, and 20 super eggs raise the price of an
        // egg to 1.6. A factor left out of the income would then change the result.
        run.Store().SetInt("floors_amount", 2);
        run.Store().SetInt("floor_1", 7);
        run.Store().SetInt("floor_2", 3);
        run.Store().SetDouble("supereggs", 20);
        run.Start();
        // The backend answers through the engine's queue, so frames have to pass before the offer
        // can open.
        run.Frames(5);

        // A usable stamp is replaced by the new time even when nothing is offered, as after 120 s
        // or when the stamp lies 500 s ahead of the clock.
        EXPECT_EQ(run.Store().GetDouble(game::keys::Timestamp, -1), c.stampAfter);
        // The line is logged for any stamp above zero, before the two-minute limit decides about
        // the offer.
        EXPECT_EQ(LinesStartingWith(run.log, "Elapsed: "), c.stamp && *c.stamp > 0 ? 1 : 0);
        if (!c.offered) {
            EXPECT_EQ(game::UIPopup::CurrentOpen(), nullptr);
            continue;
        }
        ASSERT_EQ(game::UIPopup::CurrentOpen(), &run.Offline());
        const double perSecond = run.Floors().TotalHoneyPerSecond();
        const double price = run.Depot().GetPricePerOneEgg();
        ASSERT_GT(perSecond, 0);
        ASSERT_GT(price, 1);
        // Left to right in double precision, with the single-precision 0.15 widened.
        const double income = c.counted * perSecond * price * static_cast<double>(0.15f);
        EXPECT_EQ(run.Offline().IncomeAmount, income);
        // Shows that the exact check above can tell the two constants apart: with a double 0.15
        // the product comes out different.
        EXPECT_NE(run.Offline().IncomeAmount, c.counted * perSecond * price * 0.15);
        // The gauge shows the counted time as a share of a day: 121 s fill about 0.0014 of it, and
        // a day or more fills it.
        EXPECT_EQ(run.Offline().CrateFill->Fill->FillAmount(), c.fill);
    }
}

TEST(GameControllerStart, ComingBackFromTheBackgroundOffersTheTimeAway) {
    GameRun run;
    run.Start();
    run.Advance(2.0f);
    run.Engine().NotifyPause(true); // saves with the clock's time
    const double savedAt = run.Store().GetDouble(game::keys::Timestamp, -1);
    ASSERT_GT(savedAt, kNow);
    // The saved time may have a fraction finer than a millisecond, which the conversion cuts off.
    // Computing the answer the same way gives the very number the backend will return, so the
    // income can be compared exactly.
    const double answer = static_cast<double>(At(savedAt + 3600).time_since_epoch().count()) / 1000.0;
    // Set before resuming, because resuming is what sends the request.
    run.backend.SetTime(At(savedAt + 3600));
    run.Engine().NotifyPause(false);
    EXPECT_EQ(game::UIPopup::CurrentOpen(), nullptr) << "offered once the backend has answered";
    run.Frames(2);

    EXPECT_EQ(run.backend.Count(sdk::ScriptedBackend::RequestKind::ServerTime), 2)
        << "asked afresh after the pause";
    ASSERT_EQ(game::UIPopup::CurrentOpen(), &run.Offline());
    const double away = answer - savedAt;
    // The time away may fall short of an hour by the part cut off, which is less than a
    // millisecond.
    EXPECT_NEAR(away, 3600, 0.001);
    EXPECT_EQ(run.Offline().IncomeAmount, away * run.Floors().TotalHoneyPerSecond() *
                                              run.Depot().GetPricePerOneEgg() * static_cast<double>(0.15f));
    EXPECT_EQ(run.Offline().CrateFill->Fill->FillAmount(), static_cast<float>(away / 86400.0));
    // The stamp moves to the backend's answer with the offer, although the 30-second timer has not
    // yet run out.
    EXPECT_EQ(run.Store().GetDouble(game::keys::Timestamp, -1), answer);
}

} // namespace
