// The ad facade, the ad switch and the double-income boost: rewarded videos that are
// not ready, closed early or watched to the end; interstitials with ads off, still
// loading or loaded; a second controller; the banner and the switch; the boost's
// countdown and button rules. Then the hand-over from the network's thread to the
// main thread, and an hour of failing loads on the house network.
#include "game/services/AdController.h"
#include "engine/input/PointerEventData.h"
#include "engine/log/Log.h"
#include "engine/loop/Scheduler.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "game/core/GameController.h"
#include "game/core/GameStatics.h"
#include "game/core/TimeController.h"
#include "game/scene/GameSession.h"
#include "game/selling/Depot.h"
#include "game/services/Ad2XIncome.h"
#include "game/services/BackendController.h"
#include "game/services/GameConfig.h"
#include "game/services/Services.h"
#include "platform/headless/HeadlessPlatform.h"
#include "sdk/ads/HouseAdNetwork.h"
#include "sdk/ads/ManualAdClock.h"
#include "sdk/ads/ScriptedAdNetwork.h"
#include "sdk/analytics/RecordingAnalytics.h"
#include "sdk/backend/ScriptedBackend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <iostream>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

constexpr float kFrame = 1.0f / 60.0f;

// Keeps the order in which the events were recorded, so a test can compare a whole sequence and
// not just counts.
Strings Ids(const sdk::RecordingAnalytics& analytics) {
    Strings ids;
    for (const auto& e : analytics.Events())
        ids.push_back(e.id);
    return ids;
}

// Calls the click handler directly, with no pointer position or hit test, so what happens next
// depends on the button's own state and its listeners.
void Press(engine::Button& button) {
    button.OnPointerClick(engine::PointerEventData{});
}

// The game controller, a depot (for the price of an egg), the ad controller over a
// scripted network, the ad switch and the boost with its button and caption. The
// boost sits on its own object, so hiding the button does not stop its countdown.
class AdWorld {
public:
    // The order matters: the network, the analytics, the stored "AD" switch and the platform kind
    // are all in place before the scene and its components exist. With ads off no interstitial may
    // be requested at all, so setting the switch after the load would be too late. The closing
    // frame lets the components run once before the test begins.
    explicit AdWorld(bool adsAllowed = true, engine::PlatformKind kind = engine::PlatformKind::Headless) {
        game::ResetGameStatics();
        sdk::AdNetwork::SetCurrent(network);
        analytics = &sdk::RecordingAnalytics::InstallNew();
        if (!adsAllowed) platform.Store().SetBool("AD", false);
        platform.GetEngine().App().platform = kind;
        scene = std::make_unique<engine::Scene>(platform.GetEngine());
        controller = &scene->CreateObject("GameController").AddComponent<game::GameController>();
        scene->CreateObject("Depot").AddComponent<game::Depot>();
        ads = &scene->CreateObject("AdController").AddComponent<game::AdController>();
        scene->CreateObject("GameConfig").AddComponent<game::GameConfig>();
        engine::GameObject& bar = scene->CreateObject("BoostBar");
        boost = &bar.AddComponent<game::Ad2XIncome>();
        engine::GameObject& buttonObject = scene->CreateObject("BoostButton", &bar.GetTransform());
        buttonObject.AddComponent<engine::Image>();
        boostButton = &buttonObject.AddComponent<engine::Button>();
        caption = &scene->CreateObject("Caption", &buttonObject.GetTransform()).AddComponent<engine::Text>();
        boost->Button = boostButton;
        boost->Text = caption;
        scene->Load();
        Frame();
    }
    AdWorld(const AdWorld&) = delete;
    // The scene goes first, while the network and the analytics are still installed, so components
    // that are torn down can still reach them. After that the globals are cleared for the next
    // test.
    ~AdWorld() {
        scene.reset();
        game::ResetGameStatics();
        sdk::AdNetwork::SetCurrent(nullptr);
        sdk::Analytics::Install(nullptr);
    }

    void Frame(float delta = kFrame) { platform.Frame(delta); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            Frame();
    }
    // The load is finished on the network's side, then one frame is run, because the game hears of
    // ad events in the frame that follows them.
    void LoadVideo() {
        network->Rewarded().FinishLoad();
        Frame();
    }
    bool BoostShown() const { return boostButton->GetGameObject().ActiveSelf(); }
    // Sums over the interstitials created so far, since a closed one is replaced by a new object
    // with its own show count.
    int InterstitialShows() {
        int shows = 0;
        for (size_t i = 0; i < network->InterstitialCount(); ++i)
            shows += network->Interstitial(i).ShowCount();
        return shows;
    }

    // Declared before the log capture and the scene, so it is destroyed after both; the scene is
    // built on this platform's engine.
    platform::HeadlessPlatform platform;
    std::shared_ptr<sdk::ScriptedAdNetwork> network = std::make_shared<sdk::ScriptedAdNetwork>();
    engine::LogCapture log;
    sdk::RecordingAnalytics* analytics = nullptr;
    std::unique_ptr<engine::Scene> scene;
    game::GameController* controller = nullptr;
    game::AdController* ads = nullptr;
    game::Ad2XIncome* boost = nullptr;
    engine::Button* boostButton = nullptr;
    engine::Text* caption = nullptr;
};

// ---- rewarded videos -----------------------------------------------------------------

TEST(RewardedVideo, ShowingOneThatIsNotLoadedLogsAndNeverCallsBack) {
    AdWorld w;
    w.analytics->Clear();
    int called = 0;
    w.ads->ShowRewardBasedVideo([&] { ++called; });

    EXPECT_EQ(w.log.Count("Reward based video ad is not ready yet"), 1);
    EXPECT_EQ(w.network->Rewarded().ShowCount(), 0);
    // A later video, shown without a callback and watched to the end, does not run it either.
    w.LoadVideo();
    // Had the refused show kept its callback, this reward would run it and `called` would become
    // 1.
    w.ads->ShowRewardBasedVideo();
    w.network->Rewarded().WatchToEnd();
    w.Frame();
    EXPECT_EQ(called, 0);
    EXPECT_EQ(w.analytics->Count("AD:RewardBased:Rewarded"), 1);
    EXPECT_EQ(Ids(*w.analytics).front(), "AD:RewardBased:Loaded") << "nothing was sent for the refused show";
}

// Plays the same show twice, with and without the reward, and compares events, callbacks and load
// requests. A video closed early leads to one new load; the granted reward adds another, hence 2.
TEST(RewardedVideo, ClosedEarlyOrWatchedToTheEnd) {
    struct Case {
        const char* name;
        bool toTheEnd;
        Strings events;
        int rewards;
        size_t reloads;
    };
    const Case cases[] = {
        {"closed early", false, {"AD:RewardBased:Opened", "AD:RewardBased:Closed"}, 0, 1},
        {"watched to the end",
         true,
         {"AD:RewardBased:Opened", "AD:RewardBased:Rewarded", "AD:RewardBased:Closed"},
         1,
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AdWorld w;
        auto& video = w.network->Rewarded();
        w.LoadVideo();
        ASSERT_TRUE(game::AdController::RewardVideoAvailable().Value());
        w.analytics->Clear();
        // Taken after the first video has loaded, so the difference at the end counts just the
        // loads this show asks for.
        const size_t loadsBefore = video.Loads().size();
        int called = 0, rewarded = 0, closed = 0;
        auto onRewarded = game::AdController::OnVideoRewarded().Subscribe([&] { ++rewarded; });
        auto onClosed = game::AdController::OnVideoRewardClosed().Subscribe([&] { ++closed; });

        w.ads->ShowRewardBasedVideo([&] { ++called; });
        EXPECT_EQ(video.ShowCount(), 1);
        // The show is played step by step instead of with WatchToEnd, so that the availability can
        // be checked between the opening and the close.
        video.Open();
        w.Frame();
        EXPECT_FALSE(game::AdController::RewardVideoAvailable().Value()) << "false from the opening";
        video.Start();
        if (c.toTheEnd) video.GrantReward();
        video.Close();
        w.Frame();

        EXPECT_EQ(Ids(*w.analytics), c.events);
        EXPECT_EQ(called, c.rewards);
        EXPECT_EQ(rewarded, c.rewards);
        EXPECT_EQ(closed, 1);
        EXPECT_EQ(video.Loads().size() - loadsBefore, c.reloads);
        if (c.toTheEnd) {
            // A second reward for the same show (the network repeating itself) runs no callback.
            video.GrantReward();
            w.Frames(3);
            EXPECT_EQ(called, 1);
        }
        EXPECT_FALSE(game::AdController::RewardVideoAvailable().Value()) << "until the next video loads";
        // The reloads asked for above are still pending; finishing one makes a video available
        // again and shows that the controller is ready for another show.
        w.LoadVideo();
        EXPECT_TRUE(game::AdController::RewardVideoAvailable().Value());
    }
}

// ---- interstitials ---------------------------------------------------------------------

TEST(Interstitial, ShowingFollowsTheAdSwitchThePlatformAndTheLoadState) {
    struct Case {
        const char* name;
        bool adsAllowed;
        engine::PlatformKind platform;
        bool loaded;
        bool shown;
        bool calledAtOnce;
        bool logsNotReady;
    };
    const Case cases[] = {
        {"ads turned off", false, engine::PlatformKind::Headless, false, false, true, false},
        {"still loading", true, engine::PlatformKind::Headless, false, false, true, true},
        {"loaded", true, engine::PlatformKind::Headless, true, true, false, false},
        {"loaded, in the editor", true, engine::PlatformKind::Editor, true, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AdWorld w(c.adsAllowed, c.platform);
        ASSERT_EQ(w.network->InterstitialCount(), c.adsAllowed ? 1u : 0u) << "none is requested with ads off";
        if (c.loaded) {
            w.network->LastInterstitial().FinishLoad();
            w.Frame();
            ASSERT_TRUE(w.ads->InterstitialLoaded());
        }
        // Cleared after the set-up, so the line count below covers what ShowInterstitial itself
        // writes.
        w.log.Clear();
        w.analytics->Clear();
        int calls = 0;
        bool loggedBeforeTheCall = false;
        size_t interstitialsAtCall = 0;
        // The callback records the state at the moment it runs. Looking afterwards could not tell
        // whether the log line or the new interstitial came before the call or after it.
        w.ads->ShowInterstitial([&] {
            ++calls;
            loggedBeforeTheCall = w.log.Count("Interstitial is not ready yet") > 0;
            interstitialsAtCall = w.network->InterstitialCount();
        });

        EXPECT_EQ(calls, c.calledAtOnce ? 1 : 0);
        EXPECT_FALSE(loggedBeforeTheCall) << "the caller's flow goes on first";
        EXPECT_EQ(w.log.Lines().size(), c.logsNotReady ? 1u : 0u);
        EXPECT_EQ(w.log.Count("Interstitial is not ready yet"), c.logsNotReady ? 1 : 0);
        EXPECT_EQ(w.InterstitialShows(), c.shown ? 1 : 0);
        // With no ad on screen there is nothing to close, so the checks that follow apply to the
        // loaded case alone.
        if (!c.shown) continue;

        // This reference stays with the ad that was shown. After the frame below
        // LastInterstitial() returns its replacement, which is why the old ad is checked through
        // `first` and the new one through the network.
        auto& first = w.network->LastInterstitial();
        first.Open();
        first.Close();
        w.Frame();
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(interstitialsAtCall, 2u) << "a fresh interstitial is requested before the callback";
        EXPECT_EQ(Ids(*w.analytics), (Strings{"AD:Interstitial:Opened", "AD:Interstitial:Closed"}));
        EXPECT_EQ(w.log.Count("HandleInterstitialClosed event received"), 1);
        EXPECT_TRUE(first.IsDestroyed());
        EXPECT_EQ(first.HandlerCountAtDestroy(), 0u) << "handlers are detached before the ad is destroyed";
        EXPECT_EQ(w.network->LastInterstitial().Loads().size(), 1u);
        // Five handlers, one for each interstitial event: loaded, failed to load, opening, closed
        // and leaving the application.
        EXPECT_EQ(w.network->LastInterstitial().HandlerCount(), 5u);
    }
}

TEST(AdControllerInstance, ASecondControllerRemovesItselfAndTheFirstStaysInCharge) {
    AdWorld w;
    game::AdController& second = w.scene->CreateObject("SecondAds").AddComponent<game::AdController>();
    // The plain reference must not be used once the object is destroyed at the end of the frame;
    // the Ref can still be tested then and turns false.
    engine::Ref<game::AdController> secondRef(second);

    EXPECT_FALSE(second.GetGameObject().ActiveSelf()) << "stopped at once";
    EXPECT_EQ(game::AdController::Instance(), w.ads);
    EXPECT_EQ(w.network->InitializedAppIds().size(), 1u);
    // Seven is the set of one controller. A second controller that had attached its own handlers
    // before removing itself would make it 14.
    EXPECT_EQ(w.network->Rewarded().HandlerCount(), 7u);
    EXPECT_EQ(w.network->InterstitialCount(), 1u);
    w.Frame();
    EXPECT_FALSE(secondRef) << "gone at the end of the frame";

    w.analytics->Clear();
    w.LoadVideo();
    // One load gives one event. Handlers left over from the removed controller would report it a
    // second time.
    EXPECT_EQ(Ids(*w.analytics), Strings{"AD:RewardBased:Loaded"});
    EXPECT_TRUE(game::AdController::RewardVideoAvailable().Value());
}

TEST(Banner, TurningAdsOffRemovesTheBannerAndTurningThemOnBringsNothingBack) {
    AdWorld w;
    EXPECT_EQ(w.ads->GetBannerSizeInPixels(), (engine::Vec2{0, 0}));
    w.ads->RequestBanner();
    ASSERT_EQ(w.network->BannerCount(), 1u);
    auto& banner = w.network->LastBanner();
    EXPECT_EQ(w.log.Count("Banner request"), 1);
    banner.FinishLoad();
    w.Frame();
    EXPECT_EQ(w.analytics->Count("AD:Banner:Loaded"), 1);
    EXPECT_EQ(w.ads->GetBannerSizeInPixels(), (engine::Vec2{1080, 150}));

    // The switch acts within this call: the checks below find the banner destroyed and the setting
    // stored without a frame in between.
    game::GameConfig::SetAllowAD(false);
    // The default passed here is true, so the check fails if nothing was stored, not just if the
    // wrong value was.
    EXPECT_FALSE(w.platform.Store().GetBool("AD", true));
    EXPECT_TRUE(banner.IsDestroyed());
    EXPECT_EQ(banner.HandlerCountAtDestroy(), 0u);
    EXPECT_FALSE(w.ads->HasBanner());
    EXPECT_EQ(w.ads->GetBannerSizeInPixels(), (engine::Vec2{0, 0}));
    w.ads->RequestBanner();
    EXPECT_EQ(w.network->BannerCount(), 1u) << "no banner while ads are off";

    game::GameConfig::SetAllowAD(true);
    // Two frames give any deferred request time to run. The count must stay at 1, as a banner
    // comes back only when RequestBanner is called again.
    w.Frames(2);
    EXPECT_EQ(w.network->BannerCount(), 1u);
    EXPECT_FALSE(w.ads->HasBanner());
    w.ads->RequestBanner();
    EXPECT_EQ(w.network->BannerCount(), 2u);
}

// ---- the double-income boost ---------------------------------------------------------

TEST(Boost, TheCaptionCountsDownOnRealTimeAndTheBoostEndsInTheFrameThatCrossesZero) {
    struct Mark {
        int frame; // 1: the frame the reward arrives in
        // Before the step of frame n, 300 - (n - 1) * 0.25 seconds are left, and the caption
        // rounds down. Frame 2 has 299.75 left and shows 04:59, frame 5 has exactly 299 and still
        // shows it, frame 6 has 298.75 and shows 04:58. Frame 1199 has 0.5 left and shows 00:00;
        // frame 1200 uses up the last 0.25 and ends the boost. A quarter is exact in binary, so no
        // rounding error builds up over the 1200 steps.
        const char* caption;
    };
    // Frames of a quarter second; the caption shows the time left before each frame's step.
    const Mark marks[] = {{1, "05:00"},   {2, "04:59"},   {5, "04:59"},    {6, "04:58"},
                          {961, "01:00"}, {962, "00:59"}, {1199, "00:00"}, {1200, "BOOST!"}};
    for (bool videoAtTheEnd : {false, true}) {
        SCOPED_TRACE(videoAtTheEnd ? "a video is ready at the end" : "no video at the end");
        AdWorld w;
        // At half speed a countdown on game time would need 2400 frames, so the marks tell the two
        // clocks apart.
        w.platform.GetEngine().GetTime().SetTimeScale(0.5f); // game time is slower; the boost is not
        w.LoadVideo();
        ASSERT_TRUE(w.BoostShown());
        ASSERT_EQ(w.caption->GetText(), "BOOST!");
        Press(*w.boostButton);
        ASSERT_EQ(w.network->Rewarded().ShowCount(), 1);
        w.network->Rewarded().WatchToEnd();
        // Loaded before the first counted frame, so this video is ready for the whole boost and
        // the button can stay when the boost ends. Without it the button must be hidden at the
        // end.
        if (videoAtTheEnd) w.network->Rewarded().FinishLoad();

        int frame = 0;
        for (const Mark& mark : marks) {
            // The marks must be in rising order, because the frame counter goes on from one mark
            // to the next and is not reset.
            while (frame < mark.frame) {
                w.Frame(0.25f);
                ++frame;
            }
            SCOPED_TRACE(mark.frame);
            const bool running = std::string(mark.caption) != "BOOST!";
            EXPECT_EQ(w.caption->GetText(), mark.caption);
            EXPECT_EQ(game::Ad2XIncome::IsDoubleIncome(), running);
            EXPECT_EQ(w.boostButton->Interactable(), !running);
            EXPECT_EQ(w.BoostShown(), running || videoAtTheEnd);
            // Only the difference is checked, since each mark sells again and the money adds up.
            // Ten eggs bring 10 normally and 20 with the boost, so the income is seen to double
            // and not just the flag.
            const double before = w.controller->MoneyAmount();
            w.controller->SellEggs(10);
            EXPECT_EQ(w.controller->MoneyAmount() - before, running ? 20 : 10);
        }
        // One boost sends one event, however many frames it lasts.
        EXPECT_EQ(w.analytics->Count("Ad2XIncome"), 1);
    }
}

// Walks a single world through the steps in order, so each step starts from the state the one
// before it left. Moving or removing a step changes what the later ones test: another video can
// open during the boost only because the step before it loaded one.
TEST(Boost, TheButtonFollowsVideosOnlyWhileNoBoostRuns) {
    struct Step {
        const char* what;
        std::function<void(AdWorld&)> act;
        bool shown;
        bool boosting;
    };
    // Shown without a callback, so neither the press nor the reward of the boost is involved and
    // just the opening can affect the button.
    auto anotherVideoOpens = [](AdWorld& w) {
        w.ads->ShowRewardBasedVideo(); // e.g. the doubled level-up reward
        w.network->Rewarded().Open();
        w.Frame();
    };
    auto itCloses = [](AdWorld& w) {
        w.network->Rewarded().Close();
        w.Frame();
    };
    const Step steps[] = {
        {"no video yet", [](AdWorld&) {}, false, false},
        {"a video loads", [](AdWorld& w) { w.LoadVideo(); }, true, false},
        {"another video opens", anotherVideoOpens, false, false},
        {"it closes, nothing loaded", itCloses, false, false},
        {"the next video loads", [](AdWorld& w) { w.LoadVideo(); }, true, false},
        {"the boost is bought",
         [](AdWorld& w) {
             // The watched video is used up and no other is loaded, yet the button must stay
             // visible, because it carries the countdown.
             Press(*w.boostButton);
             w.network->Rewarded().WatchToEnd();
             w.Frame();
         },
         true, true},
        {"a video loads while boosting", [](AdWorld& w) { w.LoadVideo(); }, true, true},
        // Its opening and the availability dropping to false both leave the button alone.
        {"another video opens while boosting", anotherVideoOpens, true, true},
        {"it closes while boosting", itCloses, true, true},
        {"a press while boosting does nothing",
         [](AdWorld& w) {
             // A video is loaded first, so that an unchanged show count is due to the running
             // boost and not to a missing video.
             w.LoadVideo();
             const int shows = w.network->Rewarded().ShowCount();
             Press(*w.boostButton);
             EXPECT_EQ(w.network->Rewarded().ShowCount(), shows);
         },
         true, true},
    };
    AdWorld w;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // The checks run straight after the step, so an action whose events need a frame has to
        // run that frame itself.
        step.act(w);
        EXPECT_EQ(w.BoostShown(), step.shown);
        EXPECT_EQ(game::Ad2XIncome::IsDoubleIncome(), step.boosting);
    }
}

// The boost as the game scene builds it: its button is hidden while the video plays,
// yet the boost must come back and count down even when no new video loads.
TEST(Boost, InTheGameSceneTheButtonComesBackAndTheBoostEndsWithoutANewVideo) {
    platform::HeadlessPlatform platform;
    sdk::ScriptedBackend backend(platform.GetEngine().Queue());
    auto network = std::make_shared<sdk::ScriptedAdNetwork>();
    sdk::RecordingAnalytics::InstallNew();
    {
        // The inner block ends the session before the network and the analytics are uninstalled,
        // and before the backend it was given goes out of scope.
        game::GameSession session(platform.GetEngine(), {network, &backend});
        game::Ad2XIncome& boost = *session.Objects().boost;
        engine::Button& button = *boost.Button;
        platform.Advance(0.5f);
        // This is the one load the test finishes. The reloads asked for after the show stay
        // pending, so no video is ready when the boost ends.
        network->Rewarded().FinishLoad();
        platform.Frame();
        ASSERT_TRUE(button.GetGameObject().ActiveInHierarchy());
        Press(button);
        network->Rewarded().WatchToEnd();
        // The first frame delivers the reward, and the second is the one in which the button must
        // be visible again.
        platform.Frame();
        platform.Frame();

        EXPECT_TRUE(button.GetGameObject().ActiveInHierarchy()) << "shown again on the next frame";
        EXPECT_TRUE(game::Ad2XIncome::IsDoubleIncome());
        // One step has been taken off the 300 seconds, and just under 300 rounds down to 04:59.
        EXPECT_EQ(boost.Text->GetText(), "04:59");
        // Runs 300 seconds in quarter-second steps. Two frames of the boost have passed already,
        // so it must end within this stretch.
        platform.Advance(300.0f, 0.25f);
        EXPECT_FALSE(game::Ad2XIncome::IsDoubleIncome()) << "five minutes of real time";
        EXPECT_EQ(boost.Text->GetText(), "BOOST!");
        EXPECT_FALSE(button.GetGameObject().ActiveInHierarchy()) << "no video is ready";
    }
    sdk::AdNetwork::SetCurrent(nullptr);
    sdk::Analytics::Install(nullptr);
}

// ---- the hand-over to the main thread ------------------------------------------------

TEST(AdThreads, EventsFromTheNetworksThreadChangeNothingUntilTheNextFrameThenRunThereInOrder) {
    // Raises a load, an interstitial load and a whole show on the network's thread without running
    // a frame, checks that the game has noticed nothing, then runs a single frame and checks the
    // order and the thread of what happens.
    AdWorld w;
    w.network->SetRaiseOnNetworkThread(true);
    const std::thread::id mainThread = std::this_thread::get_id();
    std::vector<std::pair<std::string, std::thread::id>> seen;
    auto note = [&](const char* what) { seen.emplace_back(what, std::this_thread::get_id()); };
    auto opened = game::AdController::OnVideoRewardOpened().Subscribe([&] { note("opened"); });
    auto rewarded = game::AdController::OnVideoRewarded().Subscribe([&] { note("rewarded"); });
    auto closed = game::AdController::OnVideoRewardClosed().Subscribe([&] { note("closed"); });
    auto available = game::AdController::RewardVideoAvailable().Subscribe(
        [&](bool v) { note(v ? "available" : "unavailable"); });
    // Drops whatever was noted while subscribing, for instance a first value of the availability,
    // so that the list holds just what the events below cause.
    seen.clear();
    w.analytics->Clear();
    w.log.Clear();
    std::thread::id raisedOn;
    auto& video = w.network->Rewarded();
    // Attached to the network's own event and not to the controller, so it runs where the event is
    // raised and proves that another thread was really used.
    const auto watch = video.OnLoaded.Add([&] { raisedOn = std::this_thread::get_id(); });

    video.FinishLoad();
    w.network->LastInterstitial().FinishLoad();
    EXPECT_TRUE(w.ads->IsRewardedVideoLoaded()) << "the network's own state is immediate";
    int called = 0;
    // The show goes through although RewardVideoAvailable is still false: the network has the
    // video already, while the published value waits for the next frame.
    w.ads->ShowRewardBasedVideo([&] {
        ++called;
        note("callback");
    });
    video.WatchToEnd();

    // Reading this without a lock needs FinishLoad to return only after the handler has run on the
    // network's thread.
    EXPECT_EQ(raisedOn, w.network->NetworkThreadId());
    EXPECT_NE(raisedOn, mainThread);
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(called, 0);
    EXPECT_FALSE(game::AdController::RewardVideoAvailable().Value());
    EXPECT_TRUE(w.analytics->Events().empty());
    EXPECT_TRUE(w.log.Lines().empty());

    w.Frame();
    // The interstitial's event stands between those of the video, as it was raised there: the
    // order holds across both kinds of ad and not just within each.
    EXPECT_EQ(Ids(*w.analytics),
              (Strings{"AD:RewardBased:Loaded", "AD:Interstitial:Loaded", "AD:RewardBased:Opened",
                       "AD:RewardBased:Rewarded", "AD:RewardBased:Closed"}));
    Strings order;
    for (const auto& [what, thread] : seen) {
        order.push_back(what);
        EXPECT_EQ(thread, mainThread) << what;
    }
    // The opening is announced before the availability drops, and subscribers to the reward hear
    // of it before the caller's own callback runs. Code that listens to these events may count on
    // that order.
    EXPECT_EQ(order, (Strings{"available", "opened", "unavailable", "rewarded", "callback", "closed"}));
    EXPECT_EQ(w.log.Count("HandleInterstitialLoaded event received"), 1);
    // The handler refers to `raisedOn`, which is destroyed before the world and its network, so it
    // has to be detached here.
    video.OnLoaded.Remove(watch);
}

TEST(AdThreads, EventsRaisedWhileFramesRunArriveInTheOrderRaised) {
    AdWorld w;
    w.network->SetRaiseOnNetworkThread(true);
    w.analytics->Clear();
    constexpr int kRounds = 200;
    // Atomic because the script's thread writes it while the main thread reads it in the loop
    // below.
    std::atomic<bool> done{false};
    // The script drives the network from a third thread while the main thread runs frames.
    std::thread script([&] {
        for (int i = 0; i < kRounds; ++i) {
            // Two different events take turns, so a swapped, lost or repeated one breaks the
            // pattern of even and odd places checked at the end.
            w.network->Rewarded().FinishLoad();
            w.network->Rewarded().FailLoad("No fill");
        }
        done = true;
    });
    while (!done)
        w.Frame();
    script.join();
    // Events raised after the loop's last frame are still waiting; this frame takes them in. It
    // must come after the join, when nothing more can be raised.
    w.Frame();

    const Strings ids = Ids(*w.analytics);
    // 200 rounds of two events make 400. The count is asserted before the order, so a lost event
    // is reported as such.
    ASSERT_EQ(ids.size(), 2u * kRounds);
    for (size_t i = 0; i < ids.size(); ++i)
        ASSERT_EQ(ids[i], i % 2 == 0 ? "AD:RewardBased:Loaded" : "AD:RewardBased:FailedToLoad") << i;
}

// ---- an hour of failing loads on the house network -----------------------------------

// Passes everything to a house network and keeps the interstitials the game holds in
// view, so that a long run can show that destroyed ones are gone with their handlers.
class TrackingNetwork final : public sdk::AdNetwork {
public:
    explicit TrackingNetwork(std::shared_ptr<sdk::HouseAdNetwork> house) : m_house(std::move(house)) {}

    void Initialize(const std::string& appId) override { m_house->Initialize(appId); }
    std::unique_ptr<sdk::BannerView> CreateBanner(const std::string& adUnitId, sdk::BannerSize size,
                                                  sdk::BannerPosition position) override {
        return m_house->CreateBanner(adUnitId, size, position);
    }
    std::unique_ptr<sdk::InterstitialAd> CreateInterstitial(const std::string& adUnitId) override {
        // The game receives the wrapper instead of the house network's own ad, so its handlers are
        // attached to the wrapper's events and can be counted there.
        return std::make_unique<Tracked>(*this, m_house->CreateInterstitial(adUnitId));
    }
    // Needs no wrapper: it is handed out by reference and not owned by the game, so its handlers
    // can be counted on it directly.
    sdk::RewardedVideo& RewardBasedVideo() override { return m_house->RewardBasedVideo(); }

    size_t LiveInterstitials() const {
        std::lock_guard lock(m_mutex);
        return m_live.size();
    }
    // Handlers the game has attached to the interstitials it holds.
    size_t InterstitialHandlers() const {
        // Held during the whole sum: a wrapper takes the same lock to leave the set in its
        // destructor, so none can disappear while it is being read.
        std::lock_guard lock(m_mutex);
        size_t n = 0;
        for (const Tracked* t : m_live)
            n += t->Handlers();
        return n;
    }

private:
    // Stands between the game and one ad of the house network. Calls go inward to the real ad and
    // events come outward through handlers on it that raise the wrapper's own events. The handler
    // count covers the wrapper's events, so the five forwarding handlers on the inner ad are not
    // included.
    class Tracked final : public sdk::InterstitialAd {
    public:
        Tracked(TrackingNetwork& owner, std::unique_ptr<sdk::InterstitialAd> inner)
            : m_owner(owner), m_inner(std::move(inner)) {
            m_inner->OnLoaded.Add([this] { OnLoaded.Raise(); });
            m_inner->OnFailedToLoad.Add([this](const std::string& m) { OnFailedToLoad.Raise(m); });
            m_inner->OnOpening.Add([this] { OnOpening.Raise(); });
            m_inner->OnClosed.Add([this] { OnClosed.Raise(); });
            m_inner->OnLeavingApplication.Add([this] { OnLeavingApplication.Raise(); });
            // The wrapper joins the live set last, when its events are already connected.
            std::lock_guard lock(m_owner.m_mutex);
            m_owner.m_live.insert(this);
        }
        // The forwarding handlers capture this, so the inner ad goes first. The lock is taken only
        // afterwards, so the mutex is not held while the inner ad is torn down.
        ~Tracked() override {
            m_inner.reset(); // no event of it runs once this returns
            std::lock_guard lock(m_owner.m_mutex);
            m_owner.m_live.erase(this);
        }
        void Load(const sdk::AdRequest& request) override { m_inner->Load(request); }
        bool IsLoaded() const override { return m_inner->IsLoaded(); }
        void Show() override { m_inner->Show(); }
        void Destroy() override { m_inner->Destroy(); }
        size_t Handlers() const {
            return OnLoaded.HandlerCount() + OnFailedToLoad.HandlerCount() + OnOpening.HandlerCount() +
                   OnClosed.HandlerCount() + OnLeavingApplication.HandlerCount();
        }

    private:
        // A plain reference: the network must outlive its interstitials. In the long run below the
        // scene that holds them ends before the network does.
        TrackingNetwork& m_owner;
        std::unique_ptr<sdk::InterstitialAd> m_inner;
    };

    std::shared_ptr<sdk::HouseAdNetwork> m_house;
    mutable std::mutex m_mutex;
    // Pointers for counting only; the set owns nothing, and each wrapper adds and removes itself.
    std::set<const Tracked*> m_live;
};

size_t RewardedHandlers(sdk::RewardedVideo& v) {
    return v.OnLoaded.HandlerCount() + v.OnFailedToLoad.HandlerCount() + v.OnOpening.HandlerCount() +
           v.OnStarted.HandlerCount() + v.OnRewarded.HandlerCount() + v.OnClosed.HandlerCount() +
           v.OnLeavingApplication.HandlerCount();
}

// One hour of game time at `fps` frames per second, the ad clock stepped with the frames.
void FailingHour(int kFps) {
    const float kStep = 1.0f / static_cast<float>(kFps);
    const int kFrames = 3600 * kFps;

    platform::HeadlessPlatform platform;
    engine::Engine& engine = platform.GetEngine();
    sdk::ScriptedBackend backend(engine.Queue());
    auto clock = std::make_shared<sdk::ManualAdClock>();
    sdk::HouseAdOptions options;
    // The run relies on loads of both kinds failing, which is confirmed at the end by comparing
    // the failure events with the number of loads.
    options.RewardedFill = sdk::HouseAdFill::Always(0.0);
    options.InterstitialFill = sdk::HouseAdFill::Always(0.0);
    auto house = std::make_shared<sdk::HouseAdNetwork>(options, clock);
    auto network = std::make_shared<TrackingNetwork>(house);
    engine::LogCapture log;
    sdk::RecordingAnalytics& analytics = sdk::RecordingAnalytics::InstallNew();
    game::ResetGameStatics();
    sdk::AdNetwork::SetCurrent(network);
    // Set after the statics are reset and cleared again at the end, because it is a pointer to a
    // local object of this function.
    game::Services::Get().backend = &backend;
    {
        engine::Scene scene(engine);
        scene.CreateObject("BackendController").AddComponent<game::BackendController>();
        auto& gc = scene.CreateObject("GameController").AddComponent<game::GameController>();
        auto& ads = scene.CreateObject("AdController").AddComponent<game::AdController>();
        scene.CreateObject("GameConfig").AddComponent<game::GameConfig>();
        scene.Load();
        // The loads asked for at creation are worked off before the first frame, so the first gap
        // starts from a known point.
        house->WaitUntilIdle();
        gc.SetMoneyAmount(1234);
        int saves = 0;
        auto counting = gc.OnGameSave.Subscribe([&] { ++saves; });

        // The frame in which each load was asked for (0: at creation).
        std::vector<int> rewardedAt, interstitialAt;
        // Compares the network's request counts with the lengths of the lists and adds the current
        // frame for each new request. Two requests in one frame would give two equal entries and
        // so a gap of 0, which the checks below reject.
        auto note = [&](int frame) {
            while (static_cast<int>(rewardedAt.size()) < house->LoadRequestCount(sdk::AdFormat::Rewarded))
                rewardedAt.push_back(frame);
            while (static_cast<int>(interstitialAt.size()) <
                   house->LoadRequestCount(sdk::AdFormat::Interstitial))
                interstitialAt.push_back(frame);
        };
        note(0);
        size_t mostPending = 0;
        for (int frame = 1; frame <= kFrames; ++frame) {
            // The tick may ask for a load, the clock step then lets it fall due, and the wait lets
            // the network's thread finish it. Its failure is therefore ready for the next tick.
            // Without the wait the frame it arrives in would depend on thread timing and the gaps
            // would vary.
            engine.Tick(kStep);
            clock->Advance(kStep);
            house->WaitUntilIdle();
            note(frame);
            // At 10 frames per second this is each 600th frame, which makes 60 checks in the hour.
            if (frame % (60 * kFps) == 0) {
                SCOPED_TRACE(frame);
                mostPending = std::max(mostPending, engine.GetScheduler().PendingCount());
                // The expected figures are those of a single controller at the start: seven video
                // handlers and one live interstitial with five. A leak at each retry would show in
                // the first of these checks.
                ASSERT_EQ(RewardedHandlers(house->RewardBasedVideo()), 7u);
                ASSERT_EQ(network->LiveInterstitials(), 1u);
                ASSERT_EQ(network->InterstitialHandlers(), 5u);
                ASSERT_EQ(ads.Subscriptions().Size(), 1u);
                ASSERT_EQ(game::GameConfig::OnAllowADChanged().SubscriberCount(), 1u);
                ASSERT_EQ(game::TimeController::Instance().WaitingCount(), 0u);
            }
        }

        struct Retry {
            const char* name;
            // A reference to the list filled above, so the lists must outlive this table.
            const std::vector<int>& at;
            float delay;
            const char* failure;
        };
        const Retry retries[] = {{"rewarded", rewardedAt, 10, "AD:RewardBased:FailedToLoad"},
                                 {"interstitial", interstitialAt, 15, "AD:Interstitial:FailedToLoad"}};
        for (const Retry& r : retries) {
            SCOPED_TRACE(r.name);
            ASSERT_GE(r.at.size(), 2u);
            // Each retry waits its whole delay of game time, counted from the frame after the
            // failure reached the main thread, which is the frame after the load.
            const int gap = r.at[1] - r.at[0];
            const int delayFrames = static_cast<int>(std::lround(r.delay * kFps));
            // At 10 frames per second a 10 second delay is 100 frames, so loads may be 101 or 102
            // frames apart; at 60 it is 600 frames and a gap of 601 or 602. The second frame of
            // tolerance is for a sum of float steps that falls just short of the delay.
            EXPECT_GE(gap, delayFrames + 1);
            EXPECT_LE(gap, delayFrames + 2);
            // Later gaps must equal the first one exactly, so the delay neither grows with
            // repeated failures nor drifts.
            for (size_t i = 1; i < r.at.size(); ++i)
                ASSERT_EQ(r.at[i] - r.at[i - 1], gap) << "load " << i;
            // With a gap of 101 frames at 10 per second there is a load each 10.1 seconds, or
            // about 356 in the hour.
            const double expected = 3600.0 / (gap * kStep);
            EXPECT_NEAR(static_cast<double>(r.at.size()), expected, 1.0);
            // A load made in the last frame has not reported its failure yet, so the two counts
            // may differ by one.
            EXPECT_NEAR(analytics.Count(r.failure), static_cast<int>(r.at.size()), 1);
            std::cout << kFps << " fps, " << r.name << ": " << r.at.size() << " loads, one every "
                      << gap * kStep << " s\n";
        }
        EXPECT_LE(mostPending, 3u) << "the save timer and at most one retry of each kind";
        EXPECT_EQ(engine.GetTime().FrameCount(), static_cast<uint64_t>(kFrames));
        EXPECT_EQ(gc.MoneyAmount(), 1234);
        // 120 saves in 3600 seconds is one each 30 seconds; the tolerance covers a save that falls
        // on the very end of the hour.
        EXPECT_NEAR(saves, 120, 1);
        // Read with a default of -1, so an amount that was never written fails the check.
        EXPECT_EQ(platform.Store().GetDouble("money", -1), 1234);
    }
    game::ResetGameStatics();
    game::Services::Get().backend = nullptr;
    sdk::AdNetwork::SetCurrent(nullptr);
    sdk::Analytics::Install(nullptr);
}

TEST(AdRetries, AnHourOfFailedLoadsRetriesOnTimeKeepsMemoryFlatAndTheGameGoesOn) {
    // Two frame rates show that the retry delays are measured in time: a delay counted in frames
    // could not fit both.
    for (int fps : {10, 60}) {
        SCOPED_TRACE(testing::Message() << fps << " frames per second");
        FailingHour(fps);
    }
}

} // namespace
