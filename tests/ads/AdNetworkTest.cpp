// The advertising SDK side: the thread-safe ad event, the house network on a manual
// clock with its own worker thread, and the scripted network used by game tests.
#include "sdk/ads/AdNetwork.h"
#include "sdk/ads/AdEvent.h"
#include "sdk/ads/HouseAdNetwork.h"
#include "sdk/ads/ManualAdClock.h"
#include "sdk/ads/ScriptedAdNetwork.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace sdk {
// Names the format in test output.
inline void PrintTo(AdFormat format, std::ostream* out) {
    *out << ToString(format);
}
} // namespace sdk

namespace {

using namespace sdk;
using Lines = std::vector<std::string>;

// Collects events with the thread each arrived on; handlers run on the network's thread.
class EventLog {
public:
    // The event and its thread id are appended under one lock, so the two vectors stay the same
    // length and entry i of each describes the same event.
    void Add(std::string event) {
        std::lock_guard lock(m_mutex);
        m_events.push_back(std::move(event));
        m_threads.push_back(std::this_thread::get_id());
    }
    // Returns a copy made under the lock, so a test compares a fixed snapshot even if the
    // network's thread adds another event meanwhile. Waiting for the network to finish is the
    // test's job.
    Lines Events() const {
        std::lock_guard lock(m_mutex);
        return m_events;
    }
    // The set folds repeats together: five events from one thread give one id. Tests can therefore
    // compare with a one-element set to show that no event arrived on a second thread.
    std::set<std::thread::id> Threads() const {
        std::lock_guard lock(m_mutex);
        return {m_threads.begin(), m_threads.end()};
    }

private:
    mutable std::mutex m_mutex;
    Lines m_events;
    std::vector<std::thread::id> m_threads;
};

// A template because banners, interstitials and the rewarded video offer these five events under
// the same names. The handlers hold `log` by reference and their ids are dropped, so the log has
// to stay alive for as long as the ad can raise.
template <typename Ad> void ListenToFive(EventLog& log, Ad& ad) {
    ad.OnLoaded.Add([&log] { log.Add("Loaded"); });
    ad.OnFailedToLoad.Add([&log](const std::string& message) { log.Add("FailedToLoad " + message); });
    ad.OnOpening.Add([&log] { log.Add("Opening"); });
    ad.OnClosed.Add([&log] { log.Add("Closed"); });
    ad.OnLeavingApplication.Add([&log] { log.Add("LeavingApplication"); });
}

// Adds two handlers to the shared five, which gives the seven that RewardedScriptsBothEndings
// counts.
void ListenToRewarded(EventLog& log, RewardedVideo& video) {
    ListenToFive(log, video);
    video.OnStarted.Add([&log] { log.Add("Started"); });
    video.OnRewarded.Add([&log](const Reward& reward) {
        // The cast drops any fraction, so an amount of 3.0 is logged as "Rewarded Coins 3" without
        // the decimals std::to_string would print for a double.
        log.Add("Rewarded " + reward.Type + " " + std::to_string(static_cast<int>(reward.Amount)));
    });
}

// Records what the network asks to show; the test then plays the player's part.
class FakePresenter final : public AdPresenter {
public:
    struct Shown {
        std::string kind;
        double seconds;
        Callback first;  // completed (rewarded) or closed (interstitial)
        Callback second; // closed early (rewarded)
    };

    // The callbacks are stored and not called, so the ad stays open from the network's point of
    // view until a test fetches them through Shows() and picks an ending.
    void ShowRewarded(double durationSeconds, Callback onCompleted, Callback onClosedEarly) override {
        std::lock_guard lock(m_mutex);
        m_shown.push_back({"Rewarded", durationSeconds, std::move(onCompleted), std::move(onClosedEarly)});
    }
    void ShowInterstitial(double closeDelaySeconds, Callback onClosed) override {
        std::lock_guard lock(m_mutex);
        // An interstitial has a single ending, so `second` is null here and only `first` may be
        // called on such an entry.
        m_shown.push_back({"Interstitial", closeDelaySeconds, std::move(onClosed), nullptr});
    }
    void ShowBanner(int bannerId, BannerPosition position, float width, float height) override {
        std::lock_guard lock(m_mutex);
        // Show and hide calls both record their id. The set has one element exactly when all calls
        // named the same banner, which BannerIdCount() lets a test check.
        m_bannerIds.insert(bannerId);
        m_banners.push_back(std::string("Show ") + ToString(position) + " " +
                            std::to_string(static_cast<int>(width)) + "x" +
                            std::to_string(static_cast<int>(height)));
    }
    void HideBanner(int bannerId) override {
        std::lock_guard lock(m_mutex);
        m_bannerIds.insert(bannerId);
        m_banners.push_back("Hide");
    }

    // Hands out copies, callbacks included. A test calls them after the lock is released, so a
    // callback that leads back into the presenter does not meet a mutex its own thread already
    // holds.
    std::vector<Shown> Shows() const {
        std::lock_guard lock(m_mutex);
        return m_shown;
    }
    Lines BannerCalls() const {
        std::lock_guard lock(m_mutex);
        return m_banners;
    }
    std::size_t BannerIdCount() const {
        std::lock_guard lock(m_mutex);
        return m_bannerIds.size();
    }

private:
    mutable std::mutex m_mutex;
    std::vector<Shown> m_shown;
    Lines m_banners;
    std::set<int> m_bannerIds;
};

// Gives a call that should be blocked plenty of chances to finish: a broken one
// would, a correct one stays blocked until the test releases it. Never sleeps.
template <typename T> bool FinishesSoon(std::future<T>& call) {
    for (int i = 0; i < 20000; ++i) {
        // A zero wait only looks at the state and does not take the result, so the caller can
        // still use get() afterwards. The future has to come from std::launch::async: a deferred
        // one would not start here and would look blocked whatever it did.
        if (call.wait_for(std::chrono::seconds(0)) == std::future_status::ready) return true;
        std::this_thread::yield();
    }
    return false;
}

// ---- AdEvent ---------------------------------------------------------------------------

TEST(AdEventTest, HandlersRunInOrderAndDetachedOnesNoLonger) {
    AdEvent<std::string> event;
    Lines calls;
    const auto first = event.Add([&](const std::string& text) { calls.push_back("first " + text); });
    event.Add([&](const std::string& text) { calls.push_back("second " + text); });

    event.Raise("a");
    EXPECT_TRUE(event.Remove(first));
    EXPECT_FALSE(event.Remove(first)) << "an id detaches once";
    EXPECT_FALSE(event.Remove(12345)) << "unknown ids are refused";
    event.Raise("b");

    // Raise("a") reaches both handlers in the order they were added. With `first` removed,
    // Raise("b") reaches only the second, which leaves one handler attached.
    EXPECT_EQ(calls, (Lines{"first a", "second a", "second b"}));
    EXPECT_EQ(event.HandlerCount(), 1u);
}

TEST(AdEventTest, ChangesMadeByAHandlerDuringARaise) {
    AdEvent<> event;
    Lines calls;
    // Both ids are declared ahead of the handlers and captured by reference, because the first
    // handler needs its own id and that of one added after it. Neither is known when its lambda is
    // created, but both are set by the time Raise runs it.
    AdEvent<>::HandlerId self = 0;
    AdEvent<>::HandlerId later = 0;
    // Removes itself and the handler after it, and adds a new one.
    self = event.Add([&] {
        calls.push_back("self");
        EXPECT_TRUE(event.Remove(self)) << "removing itself returns at once";
        event.Remove(later);
        event.Add([&] { calls.push_back("added"); });
    });
    later = event.Add([&] { calls.push_back("later"); });

    event.Raise();
    EXPECT_EQ(calls, (Lines{"self"})) << "a handler removed before its turn is skipped; one added waits";
    // By now `self` and `later` are both detached, so the handler added during the first raise is
    // the only one left and contributes the single new entry.
    event.Raise();
    EXPECT_EQ(calls, (Lines{"self", "added"}));
}

TEST(AdEventTest, RemoveWaitsForTheHandlerRunningOnAnotherThread) {
    AdEvent<> event;
    // The two promises form a handshake: `entered` tells the test that the handler is really
    // running, and `release` keeps it running until the test allows it to end. This fixes the
    // overlap without relying on timing.
    std::promise<void> entered;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    bool finished = false; // plain on purpose: Remove must order it before its return
    const auto id = event.Add([&] {
        entered.set_value();
        released.wait();
        finished = true;
    });

    std::thread network([&] { event.Raise(); });
    entered.get_future().wait();
    // Remove runs on a thread of its own because it is expected to block. Called directly it would
    // wait for the handler, the handler would wait for `release`, and the line that sets `release`
    // would not be reached.
    auto removal = std::async(std::launch::async, [&] { return event.Remove(id); });
    EXPECT_FALSE(FinishesSoon(removal)) << "Remove returned while the handler was still running";
    release.set_value();
    EXPECT_TRUE(removal.get());
    // Reading the plain bool is sound only because Remove returned after the handler ended and
    // get() returned after Remove. If Remove came back early, this read would race with the
    // handler's write.
    EXPECT_TRUE(finished);
    network.join();
}

TEST(AdEventTest, DetachingWhileAnotherThreadRaisesNeverCallsAFreedHandler) {
    AdEvent<int> event;
    std::atomic<bool> stop{false};
    std::thread network([&] {
        int n = 0;
        while (!stop.load())
            event.Raise(++n);
    });
    for (int round = 0; round < 300; ++round) {
        // Both threads may run the handler at once, hence the atomic.
        auto owner = std::make_unique<std::atomic<int>>(0);
        const auto id = event.Add([target = owner.get()](int value) { target->fetch_add(value); });
        event.Raise(-1); // at least one call per round, from here
        // Remove has to come before the counter is freed. Once it returns, no thread may still be
        // inside the handler or enter it, and that promise is what makes the raw pointer in the
        // lambda usable.
        event.Remove(id);
        owner.reset(); // a late call would now write to freed memory
    }
    // The flag must be set before the join, since the raising loop has no other way to end.
    stop.store(true);
    network.join();
    EXPECT_EQ(event.HandlerCount(), 0u);
}

// ---- House network ---------------------------------------------------------------------

class HouseAdNetworkTest : public ::testing::Test {
protected:
    // Destroys the previous network before building the next, so two never run on the clock at
    // once and a test may call this repeatedly. The clock object is kept, so time moved by an
    // earlier network is not wound back.
    void Create(HouseAdOptions options = {}) {
        m_network.reset();
        m_network = std::make_unique<HouseAdNetwork>(std::move(options), m_clock);
    }
    // Steps the network's clock and lets the worker catch up.
    void Advance(double seconds) {
        // The clock moves first because only then do delayed tasks fall due. Waiting first would
        // find nothing to do and leave them pending when the test looks at its log.
        m_clock->Advance(seconds);
        m_network->WaitUntilIdle();
    }
    // Lets tasks that are already due finish without moving time, for steps such as Show() whose
    // events come from the worker.
    void Settle() { m_network->WaitUntilIdle(); }
    HouseAdNetwork& Network() { return *m_network; }

    static HouseAdOptions Fills(HouseAdFill fill) {
        HouseAdOptions options;
        options.BannerFill = options.InterstitialFill = options.RewardedFill = fill;
        return options;
    }

    std::shared_ptr<ManualAdClock> m_clock = std::make_shared<ManualAdClock>();
    EventLog m_log; // outlives the network, whose events it receives
    std::unique_ptr<HouseAdNetwork> m_network;
};

// One ad of any format, loaded and observed the same way.
class AnyAd {
public:
    // For the rewarded format both pointers stay null, because that video belongs to the network
    // and is reached through it. The network must therefore outlive this object.
    AnyAd(HouseAdNetwork& network, AdFormat format, EventLog& log) : m_network(network), m_format(format) {
        switch (format) {
        case AdFormat::Banner:
            m_banner = network.CreateBanner("banner-unit", BannerSize::SmartBanner, BannerPosition::Bottom);
            ListenToFive(log, *m_banner);
            break;
        case AdFormat::Interstitial:
            m_interstitial = network.CreateInterstitial("interstitial-unit");
            ListenToFive(log, *m_interstitial);
            break;
        case AdFormat::Rewarded:
            ListenToRewarded(log, network.RewardBasedVideo());
            break;
        }
    }
    void Load() {
        const AdRequest request = AdRequest().AddTestDevice("device-1");
        if (m_banner) m_banner->Load(request);
        if (m_interstitial) m_interstitial->Load(request);
        // The rewarded video gets its ad unit with each load, while the other two formats received
        // theirs when they were created.
        if (m_format == AdFormat::Rewarded) m_network.RewardBasedVideo().Load(request, "reward-unit");
    }

private:
    HouseAdNetwork& m_network;
    AdFormat m_format;
    std::unique_ptr<BannerView> m_banner;
    std::unique_ptr<InterstitialAd> m_interstitial;
};

class HouseFillTest : public HouseAdNetworkTest, public ::testing::WithParamInterface<AdFormat> {};

TEST_P(HouseFillTest, LoadsAfterTheFillDelayOnTheWorkerThread) {
    HouseAdOptions options;
    // Never(2.0) means a fill that does not fail and arrives after two seconds. Each format gets a
    // different delay so that using another format's setting shows up: a rewarded load answered
    // with the banner's delay would arrive at 2 instead of 4 seconds.
    options.BannerFill = HouseAdFill::Never(2.0);
    options.InterstitialFill = HouseAdFill::Never(3.0);
    options.RewardedFill = HouseAdFill::Never(4.0);
    Create(options);
    const double delay = GetParam() == AdFormat::Banner         ? 2.0
                         : GetParam() == AdFormat::Interstitial ? 3.0
                                                                : 4.0;
    AnyAd ad(Network(), GetParam(), m_log);

    ad.Load();
    // For a banner this steps to 1.75 seconds, where nothing may have happened, and the next step
    // lands on exactly 2.0. Quarters are exact in binary floating point, so the sum reaches the
    // delay without rounding error.
    Advance(delay - 0.25);
    EXPECT_TRUE(m_log.Events().empty()) << "filled before its delay";
    Advance(0.25);
    EXPECT_EQ(m_log.Events(), (Lines{"Loaded"}));
    EXPECT_EQ(m_log.Threads(), (std::set{Network().WorkerThreadId()}));
    EXPECT_NE(Network().WorkerThreadId(), std::this_thread::get_id());
    // Moves far past the delay to expose a repeated fill or a task left in the queue.
    Advance(100.0);
    EXPECT_EQ(m_log.Events(), (Lines{"Loaded"})) << "one load, one event";
}

TEST_P(HouseFillTest, AlwaysFailingFillReportsItsMessage) {
    HouseAdFill fill = HouseAdFill::Always(1.0);
    fill.FailureMessage = "Network error";
    Create(Fills(fill));
    AnyAd ad(Network(), GetParam(), m_log);

    ad.Load();
    ad.Load(); // supersedes the first: still one result
    Advance(1.0);
    EXPECT_EQ(m_log.Events(), (Lines{"FailedToLoad Network error"}));
    // The count covers requests and not results, so the superseded load is included: two loads,
    // one event.
    EXPECT_EQ(Network().LoadRequestCount(GetParam()), 2);
}

INSTANTIATE_TEST_SUITE_P(Formats, HouseFillTest,
                         ::testing::Values(AdFormat::Banner, AdFormat::Interstitial, AdFormat::Rewarded),
                         [](const auto& info) { return std::string(ToString(info.param)); });

TEST_F(HouseAdNetworkTest, FailureRateDecidesEachLoadFromTheSeed) {
    struct Case {
        double rate;
        bool someFill;
        bool someFail;
    };
    // A rate of 0.0 must fill all 60 ads and 1.0 must fail them all, while 0.5 must show both
    // outcomes. The fixed seed makes the mixed case repeatable rather than a matter of luck.
    for (const Case& c : {Case{0.0, true, false}, Case{1.0, false, true}, Case{0.5, true, true}}) {
        // The same seed gives the same outcomes.
        std::vector<bool> outcomes[2];
        for (auto& run : outcomes) {
            HouseAdOptions options = Fills({1.0, c.rate});
            options.Seed = 7;
            Create(options);
            std::vector<std::unique_ptr<InterstitialAd>> ads;
            // One slot per ad: 0 means no answer yet, 1 loaded, 2 failed. They are atomic because
            // the handlers write them on the worker thread, and the vector is built at full size
            // since atomics cannot be moved when a vector grows.
            std::vector<std::atomic<int>> results(60);
            for (std::size_t i = 0; i < results.size(); ++i) {
                ads.push_back(Network().CreateInterstitial("unit"));
                ads.back()->OnLoaded.Add([&results, i] { results[i] = 1; });
                ads.back()->OnFailedToLoad.Add([&results, i](const std::string&) { results[i] = 2; });
                ads.back()->Load({});
            }
            Advance(1.0);
            for (std::size_t i = 0; i < results.size(); ++i) {
                ASSERT_NE(results[i].load(), 0) << "rate " << c.rate << ": ad " << i << " got no answer";
                run.push_back(results[i].load() == 1);
                EXPECT_EQ(ads[i]->IsLoaded(), results[i].load() == 1);
            }
        }
        EXPECT_EQ(outcomes[0], outcomes[1]) << "rate " << c.rate;
        // Compares two yes-or-no facts, whether at least one ad filled and whether the case
        // expects that. The exact number is left open, so the 0.5 case does not depend on how many
        // of the 60 succeed.
        EXPECT_EQ(std::count(outcomes[0].begin(), outcomes[0].end(), true) > 0, c.someFill)
            << "rate " << c.rate;
        EXPECT_EQ(std::count(outcomes[0].begin(), outcomes[0].end(), false) > 0, c.someFail)
            << "rate " << c.rate;
    }
}

TEST_F(HouseAdNetworkTest, SetFillAppliesToLaterLoads) {
    Create(Fills(HouseAdFill::Never(1.0)));
    ListenToRewarded(m_log, Network().RewardBasedVideo());
    Network().RewardBasedVideo().Load({}, "unit");
    // The change arrives while the first load is pending and must not touch it. That load still
    // fills at second 1. The second, requested at second 1 with the new five-second delay, is
    // silent at second 5 and fails at second 6.
    Network().SetFill(AdFormat::Rewarded, HouseAdFill::Always(5.0));
    Advance(1.0);
    Network().RewardBasedVideo().Load({}, "unit");
    Advance(4.0);
    EXPECT_EQ(m_log.Events(), (Lines{"Loaded"}));
    Advance(1.0);
    EXPECT_EQ(m_log.Events(), (Lines{"Loaded", "FailedToLoad No fill"}));
    EXPECT_FALSE(Network().RewardBasedVideo().IsLoaded()) << "a failed reload leaves nothing loaded";
}

TEST_F(HouseAdNetworkTest, RewardedFlowDependsOnHowThePlayerEnds) {
    struct Case {
        const char* name;
        bool presenter;
        bool completes;
        Lines events;
    };
    const Lines full{"Loaded", "Opening", "Started", "Rewarded Coins 3", "Closed"};
    // Without a presenter the `completes` flag is not read: the network plays the whole ad itself.
    // The events are complete after Settle() alone, so the 30-second duration is not waited out on
    // the clock.
    const Case cases[] = {
        {"watched to the end", true, true, full},
        {"closed early", true, false, {"Loaded", "Opening", "Started", "Closed"}},
        {"no presenter", false, true, full},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EventLog log;
        HouseAdOptions options = Fills(HouseAdFill::Never(1.0));
        options.RewardGranted = {"Coins", 3.0};
        options.RewardedDurationSeconds = 30.0;
        Create(options);
        auto presenter = std::make_shared<FakePresenter>();
        if (c.presenter) Network().SetPresenter(presenter);
        RewardedVideo& video = Network().RewardBasedVideo();
        ListenToRewarded(log, video);

        video.Load({}, "unit");
        Advance(1.0);
        ASSERT_TRUE(video.IsLoaded());
        video.Show();
        // Checked before Settle() on purpose: Show() itself must clear the loaded state, without
        // waiting for the worker, so a second Show() right after it finds nothing.
        EXPECT_FALSE(video.IsLoaded()) << "a shown video is used up";
        Settle();
        if (c.presenter) {
            const auto shows = presenter->Shows();
            ASSERT_EQ(shows.size(), 1u);
            EXPECT_EQ(shows[0].kind, "Rewarded");
            EXPECT_EQ(shows[0].seconds, 30.0);
            EXPECT_EQ(log.Events(), (Lines{"Loaded", "Opening", "Started"})) << "waits for the player";
            // For a rewarded video `first` is the completed callback and `second` the closed-early
            // one. Calling the chosen ending, then the other, then the chosen one again must add
            // events once, so a reward can neither be added after an early close nor be granted
            // twice.
            const auto& ending = c.completes ? shows[0].first : shows[0].second;
            const auto& other = c.completes ? shows[0].second : shows[0].first;
            ending();
            other(); // only the first ending counts
            ending();
            Settle();
        }
        EXPECT_EQ(log.Events(), c.events);
        EXPECT_EQ(log.Threads(), (std::set{Network().WorkerThreadId()}));
        video.Show();
        Settle();
        EXPECT_EQ(log.Events(), c.events) << "showing with nothing loaded does nothing";
        m_network.reset(); // detaches nothing, but `log` dies first
    }
}

TEST_F(HouseAdNetworkTest, InterstitialOpensAndClosesThroughThePresenter) {
    HouseAdOptions options = Fills(HouseAdFill::Never(1.0));
    options.InterstitialCloseDelaySeconds = 4.0;
    Create(options);
    auto presenter = std::make_shared<FakePresenter>();
    Network().SetPresenter(presenter);
    auto ad = Network().CreateInterstitial("unit");
    ListenToFive(m_log, *ad);

    ad->Show();
    Settle();
    EXPECT_TRUE(presenter->Shows().empty()) << "nothing loaded, nothing shown";
    ad->Load({});
    Advance(1.0);
    ad->Show();
    ad->Show(); // used up by the first
    EXPECT_FALSE(ad->IsLoaded());
    Settle();
    const auto shows = presenter->Shows();
    ASSERT_EQ(shows.size(), 1u);
    // The configured close delay is passed on to the presenter. The clock is not advanced for it,
    // and Closed appears only once the presenter's callback is called.
    EXPECT_EQ(shows[0].seconds, 4.0);
    EXPECT_EQ(m_log.Events(), (Lines{"Loaded", "Opening"}));
    shows[0].first();
    Settle();
    EXPECT_EQ(m_log.Events(), (Lines{"Loaded", "Opening", "Closed"}));
}

TEST_F(HouseAdNetworkTest, BannerSizesAndPlacement) {
    HouseAdOptions options = Fills(HouseAdFill::Never(1.0));
    options.ScreenWidthPixels = 1080;
    options.ScreenHeightPixels = 1920; // 640 dp high at 3 px per dp: smart banners are 50 dp
    options.PixelsPerDp = 3.0f;
    Create(options);
    auto presenter = std::make_shared<FakePresenter>();
    Network().SetPresenter(presenter);

    struct Case {
        BannerSize size;
        float width;
        float height;
    };
    // At 3 pixels per dp the smart banner spans the 1080-pixel screen and is 50 x 3 = 150 high.
    // The standard banner is 320x50 dp, giving 960x150, and the medium rectangle is 300x250 dp,
    // giving 900x750.
    for (const Case& c : {Case{BannerSize::SmartBanner, 1080, 150}, Case{BannerSize::Banner, 960, 150},
                          Case{BannerSize::MediumRectangle, 900, 750}}) {
        auto banner = Network().CreateBanner("unit", c.size, BannerPosition::Top);
        EXPECT_EQ(banner->WidthInPixels(), c.width) << ToString(c.size);
        EXPECT_EQ(banner->HeightInPixels(), c.height) << ToString(c.size);
        banner->Destroy();
        EXPECT_EQ(banner->WidthInPixels(), 0.0f);
        EXPECT_EQ(banner->HeightInPixels(), 0.0f);
    }

    auto banner = Network().CreateBanner("unit", BannerSize::Banner, BannerPosition::TopLeft);
    banner->Load({});
    Advance(1.0);
    banner->Hide();
    banner->Show();
    Settle();
    banner->Destroy();
    banner->Show(); // ignored once destroyed
    Settle();
    // The first "Show" comes from the fill itself, with no call to Show(). The next two entries
    // are the explicit Hide() and Show(), and the last "Hide" comes from Destroy(), which has to
    // take a visible banner off the screen.
    EXPECT_EQ(presenter->BannerCalls(),
              (Lines{"Show TopLeft 960x150", "Hide", "Show TopLeft 960x150", "Hide"}));
    EXPECT_EQ(presenter->BannerIdCount(), 1u) << "every call names the same banner";
}

TEST_F(HouseAdNetworkTest, CountsLoadRequestsPerFormat) {
    Create(Fills(HouseAdFill::Never(1.0)));
    auto banner = Network().CreateBanner("unit", BannerSize::SmartBanner, BannerPosition::Bottom);
    auto first = Network().CreateInterstitial("unit");
    auto second = Network().CreateInterstitial("unit");
    banner->Load({});
    first->Load({});
    second->Load({});
    second->Load({});
    for (int i = 0; i < 4; ++i)
        Network().RewardBasedVideo().Load({}, "unit");
    second->Destroy();
    second->Load({}); // a destroyed ad loads nothing

    EXPECT_EQ(Network().LoadRequestCount(AdFormat::Banner), 1);
    // One load from `first` and two from `second`. The load after Destroy() is not counted. The
    // clock has not moved, so counting happens at the request and does not wait for a fill.
    EXPECT_EQ(Network().LoadRequestCount(AdFormat::Interstitial), 3);
    EXPECT_EQ(Network().LoadRequestCount(AdFormat::Rewarded), 4);
}

TEST_F(HouseAdNetworkTest, RemovingAHandlerWhileTheWorkerRunsItWaitsForIt) {
    Create(Fills(HouseAdFill::Never(1.0)));
    std::promise<void> entered;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    bool finished = false;
    RewardedVideo& video = Network().RewardBasedVideo();
    const auto id = video.OnLoaded.Add([&] {
        entered.set_value();
        released.wait();
        finished = true;
    });

    video.Load({}, "unit");
    // Moves the clock directly instead of using Advance(), which would also wait for the worker to
    // become idle. The worker is about to block in the handler until `release` is set further
    // down, so that wait would not end.
    m_clock->Advance(1.0);
    entered.get_future().wait();
    auto removal = std::async(std::launch::async, [&] { return video.OnLoaded.Remove(id); });
    EXPECT_FALSE(FinishesSoon(removal)) << "Remove returned while the handler was still running";
    release.set_value();
    EXPECT_TRUE(removal.get());
    EXPECT_TRUE(finished);
    Settle();
}

TEST_F(HouseAdNetworkTest, DestroyingAnAdWaitsForItsRunningHandler) {
    Create(Fills(HouseAdFill::Never(1.0)));
    auto interstitial = Network().CreateInterstitial("unit");
    std::promise<void> entered;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    interstitial->OnLoaded.Add([&] {
        entered.set_value();
        released.wait();
    });
    // Still has to run although destruction is requested while the first handler is blocked:
    // destroying the ad waits for the whole event, not just for the handler in progress.
    interstitial->OnLoaded.Add([&] { m_log.Add("second handler"); });

    interstitial->Load({});
    m_clock->Advance(1.0);
    entered.get_future().wait();
    // Destruction is expected to block, so it gets its own thread and leaves the test free to set
    // `release`. The clock is again advanced without waiting, for the same reason.
    auto destroy = std::async(std::launch::async, [&] { interstitial.reset(); });
    EXPECT_FALSE(FinishesSoon(destroy)) << "the ad was freed while the worker raised its event";
    release.set_value();
    destroy.get();
    Settle();
    EXPECT_EQ(m_log.Events(), (Lines{"second handler"})) << "the event runs to its end";
}

TEST_F(HouseAdNetworkTest, NothingIsRaisedAfterDestruction) {
    Create(Fills(HouseAdFill::Never(1.0)));
    auto presenter = std::make_shared<FakePresenter>();
    Network().SetPresenter(presenter);
    ListenToRewarded(m_log, Network().RewardBasedVideo());
    auto interstitial = Network().CreateInterstitial("unit");
    ListenToFive(m_log, *interstitial);
    auto pending = Network().CreateInterstitial("unit");
    ListenToFive(m_log, *pending);

    // A rewarded video waiting for the player, an interstitial loading.
    Network().RewardBasedVideo().Load({}, "unit");
    Advance(1.0);
    Network().RewardBasedVideo().Show();
    Settle();
    ASSERT_EQ(presenter->Shows().size(), 1u);
    pending->Load({});
    pending->Destroy();
    Advance(1.0);
    // Requested at second 2 with a one-second delay, so it is still pending when the network is
    // destroyed. The later ten-second step passes its due time and must not produce a "Loaded".
    interstitial->Load({});
    const Lines before = m_log.Events();
    EXPECT_EQ(before, (Lines{"Loaded", "Opening", "Started"})) << "a destroyed ad never fills";

    m_network.reset();
    m_clock->Advance(10.0);
    // The copied callback outlives the network that supplied it. Calling it has to be harmless and
    // silent, because a player can close an ad after the game has torn the network down.
    presenter->Shows()[0].first(); // the player finishes after the network is gone
    interstitial->Load({});        // ads outliving the network stay silent
    interstitial->Show();
    interstitial.reset();
    EXPECT_EQ(m_log.Events(), before);
}

TEST_F(HouseAdNetworkTest, InitializeKeepsTheAppId) {
    Create();
    EXPECT_EQ(Network().AppId(), "");
    Network().Initialize("app-7");
    EXPECT_EQ(Network().AppId(), "app-7");
}

// The browser build has no threads: the network's tasks wait for the main loop's call
// and run inside it, so the game hears the same events in the same order.
TEST(HouseAdNetworkCallerThreadTest, TasksRunOnlyInsideRunDueTasksOnTheCallingThread) {
    auto clock = std::make_shared<ManualAdClock>();
    EventLog log;
    HouseAdOptions options;
    options.Executor = HouseAdExecutor::CallerThread;
    options.RewardedFill = HouseAdFill::Never(2.0);
    options.RewardGranted = {"Coins", 3.0};
    // Declared after the log, so it is destroyed first and its handlers do not outlive the log
    // they write to.
    HouseAdNetwork network(options, clock);
    EXPECT_EQ(network.WorkerThreadId(), std::this_thread::get_id()) << "no thread of its own";
    auto presenter = std::make_shared<FakePresenter>();
    network.SetPresenter(presenter);
    RewardedVideo& video = network.RewardBasedVideo();
    ListenToRewarded(log, video);

    video.Load({}, "unit");
    clock->Advance(1.9);
    network.RunDueTasks();
    EXPECT_TRUE(log.Events().empty()) << "filled before its delay";
    clock->Advance(0.1);
    network.WaitUntilIdle(); // returns at once: it is not the one that runs tasks
    EXPECT_TRUE(log.Events().empty()) << "ran outside the main loop's call";
    // The fill has been due since the clock reached 2.0 seconds, but with the caller-thread
    // executor neither moving the clock nor WaitUntilIdle() runs it. Only this call does.
    network.RunDueTasks();
    EXPECT_EQ(log.Events(), (Lines{"Loaded"}));

    video.Show();
    network.RunDueTasks();
    ASSERT_EQ(presenter->Shows().size(), 1u);
    // Finishing the ad only queues its ending. "Rewarded" and "Closed" appear with the next
    // RunDueTasks(), so the game is not called back from inside the presenter.
    presenter->Shows()[0].first(); // watched to the end
    EXPECT_EQ(log.Events(), (Lines{"Loaded", "Opening", "Started"})) << "the ending waits for the loop";
    network.RunDueTasks();
    EXPECT_EQ(log.Events(), (Lines{"Loaded", "Opening", "Started", "Rewarded Coins 3", "Closed"}));
    EXPECT_EQ(log.Threads(), (std::set{std::this_thread::get_id()}));
}

TEST(HouseAdNetworkSteadyClockTest, FillsAtOnceWithoutDelayOnTheRealClock) {
    EventLog log;
    {
        // No clock is passed, so the network uses its default one. With a zero delay the load is
        // due at once and WaitUntilIdle() is enough, without sleeping. The inner scope ends the ad
        // and the network before the log is read.
        HouseAdNetwork network(HouseAdOptions{.BannerFill = {}, .InterstitialFill = HouseAdFill::Never(0.0)});
        auto ad = network.CreateInterstitial("unit");
        ListenToFive(log, *ad);
        ad->Load({});
        network.WaitUntilIdle();
        EXPECT_TRUE(ad->IsLoaded());
    }
    EXPECT_EQ(log.Events(), (Lines{"Loaded"}));
}

TEST(AdNetworkCurrentTest, DefaultsToAHouseNetworkUntilReplaced) {
    // Clears whatever an earlier test installed, so that the next Current() has to fall back to
    // the default. Asking twice must give the same instance, or callers would end up on different
    // networks.
    AdNetwork::SetCurrent(nullptr);
    const auto byDefault = AdNetwork::Current();
    EXPECT_NE(dynamic_cast<HouseAdNetwork*>(byDefault.get()), nullptr);
    EXPECT_EQ(AdNetwork::Current(), byDefault);

    auto scripted = std::make_shared<ScriptedAdNetwork>();
    AdNetwork::SetCurrent(scripted);
    EXPECT_EQ(AdNetwork::Current(), scripted);
    // The current network is global state, so the scripted one is taken out again to keep it from
    // leaking into later tests.
    AdNetwork::SetCurrent(nullptr);
}

// ---- Scripted network ------------------------------------------------------------------

TEST(ScriptedAdNetworkTest, RecordsEveryCallInOrder) {
    ScriptedAdNetwork network;
    const AdRequest request = AdRequest().AddTestDevice("dev-a").AddTestDevice("dev-b");

    network.Initialize("app-1");
    network.RewardBasedVideo().Load(request, "reward-unit");
    auto interstitial = network.CreateInterstitial("inter-unit");
    interstitial->Load(request);
    interstitial->Show();
    interstitial->Destroy();
    interstitial->Load(request); // destroyed: not recorded
    auto banner = network.CreateBanner("banner-unit", BannerSize::Banner, BannerPosition::TopRight);
    banner->Show();
    banner->Hide();
    banner.reset(); // destroying by dropping counts too
    network.RewardBasedVideo().Show();

    // The bracketed numbers count each kind of ad separately, so the first interstitial and the
    // first banner are both 0. The banner's size is recorded in dp as 320x50, not in pixels.
    // Dropping the pointer leaves the same "Destroy" entry as calling it.
    EXPECT_EQ(network.Calls(), (Lines{
                                   "Initialize app-1",
                                   "RewardedVideo.Load reward-unit dev-a,dev-b",
                                   "CreateInterstitial inter-unit -> Interstitial[0]",
                                   "Interstitial[0].Load dev-a,dev-b",
                                   "Interstitial[0].Show",
                                   "Interstitial[0].Destroy",
                                   "CreateBanner banner-unit 320x50 TopRight -> Banner[0]",
                                   "Banner[0].Show",
                                   "Banner[0].Hide",
                                   "Banner[0].Destroy",
                                   "RewardedVideo.Show",
                               }));
    EXPECT_EQ(network.InitializedAppIds(), (Lines{"app-1"}));
    ASSERT_EQ(network.Rewarded().Loads().size(), 1u);
    EXPECT_EQ(network.Rewarded().Loads()[0].AdUnitId, "reward-unit");
    EXPECT_EQ(network.Rewarded().Loads()[0].Request, request);
    EXPECT_EQ(network.Interstitial(0).AdUnitId(), "inter-unit");
    EXPECT_EQ(network.Interstitial(0).Loads(), (std::vector{request}));
    EXPECT_EQ(network.Interstitial(0).ShowCount(), 1);
    EXPECT_EQ(network.Banner(0).Size(), BannerSize::Banner);
    EXPECT_EQ(network.Banner(0).Position(), BannerPosition::TopRight);
    EXPECT_EQ(network.Banner(0).HideCount(), 1);
    // The banner object is already gone, but the network keeps its own record under the index, so
    // a test can still inspect an ad the game has dropped.
    EXPECT_TRUE(network.Banner(0).IsDestroyed());
}

TEST(ScriptedAdNetworkTest, ARunOfManyRequestsKeepsTheNewestAndCountsThemAll) {
    // A days-long run requests thousands of ads: the records stay bounded, the counts exact.
    ScriptedAdNetwork network;
    // Ten rounds more than the call list can hold. Each round makes three recorded calls, so the
    // oldest entries must be pushed out while the counters still reach n.
    const std::size_t n = ScriptedAdNetwork::kRecentCalls + 10;
    auto interstitial = network.CreateInterstitial("inter-unit");
    for (std::size_t i = 0; i < n; ++i) {
        const AdRequest request = AdRequest().AddTestDevice("dev-" + std::to_string(i));
        network.RewardBasedVideo().Load(request, "reward-unit");
        interstitial->Load(request);
        interstitial->Show();
    }
    EXPECT_EQ(network.Rewarded().LoadCount(), n);
    EXPECT_EQ(network.Interstitial(0).LoadCount(), n);
    EXPECT_EQ(network.InterstitialShowCount(), static_cast<int>(n));
    const auto loads = network.Rewarded().Loads();
    ASSERT_EQ(loads.size(), ScriptedAdNetwork::kRecentLoads);
    // Devices are numbered from 0, so the last load carries n - 1. Finding it at the back shows
    // that the oldest records were dropped and not the newest.
    EXPECT_EQ(loads.back().Request, AdRequest().AddTestDevice("dev-" + std::to_string(n - 1)));
    EXPECT_EQ(network.Interstitial(0).Loads().size(), ScriptedAdNetwork::kRecentLoads);
    const Lines calls = network.Calls();
    ASSERT_EQ(calls.size(), ScriptedAdNetwork::kRecentCalls);
    EXPECT_EQ(calls.back(), "Interstitial[0].Show");
}

TEST(ScriptedAdNetworkTest, ScriptedEventsReachTheGameAndDriveIsLoaded) {
    ScriptedAdNetwork network;
    EventLog log;
    auto interstitial = network.CreateInterstitial("unit");
    ListenToFive(log, *interstitial);
    // The other side of the same ad: the game holds `interstitial`, and the test uses this record
    // to play the network's part.
    ScriptedAdNetwork::ScriptedAd& script = network.LastInterstitial();

    script.FailLoad("No fill");
    EXPECT_FALSE(interstitial->IsLoaded());
    script.FinishLoad();
    EXPECT_TRUE(interstitial->IsLoaded());
    interstitial->Show();
    // Show() alone uses the ad up. The opening event comes only when the script calls Open(), so a
    // test decides when, or whether, the ad appears.
    EXPECT_FALSE(interstitial->IsLoaded()) << "shown: used up";
    script.Open();
    script.LeaveApplication();
    script.Close();
    EXPECT_EQ(log.Events(),
              (Lines{"FailedToLoad No fill", "Loaded", "Opening", "LeavingApplication", "Closed"}));
    EXPECT_EQ(log.Threads(), (std::set{std::this_thread::get_id()})) << "raised right here by default";
    EXPECT_EQ(script.HandlerCount(), 5u);
}

TEST(ScriptedAdNetworkTest, RewardedScriptsBothEndings) {
    ScriptedAdNetwork network;
    EventLog log;
    ListenToRewarded(log, network.RewardBasedVideo());
    auto& video = network.Rewarded();

    video.FinishLoad();
    EXPECT_TRUE(network.RewardBasedVideo().IsLoaded());
    network.RewardBasedVideo().Show();
    EXPECT_FALSE(network.RewardBasedVideo().IsLoaded());
    // Each of the two helpers raises a whole run, starting with "Opening" and "Started", and
    // neither needs a Show() before it. That is why two runs are logged while ShowCount() is 1.
    video.WatchToEnd({"Coins", 5});
    video.CloseEarly();
    video.LeaveApplication();
    EXPECT_EQ(log.Events(), (Lines{"Loaded", "Opening", "Started", "Rewarded Coins 5", "Closed", "Opening",
                                   "Started", "Closed", "LeavingApplication"}));
    EXPECT_EQ(video.ShowCount(), 1);
    EXPECT_EQ(video.HandlerCount(), 7u);
}

TEST(ScriptedAdNetworkTest, DestroyedAdsRaiseNothingAndRememberTheirHandlers) {
    ScriptedAdNetwork network;
    int calls = 0;
    auto interstitial = network.CreateInterstitial("unit");
    interstitial->OnLoaded.Add([&] { ++calls; });
    const auto closed = interstitial->OnClosed.Add([&] { ++calls; });
    interstitial->OnClosed.Remove(closed);
    interstitial.reset();

    ScriptedAdNetwork::ScriptedAd& script = network.Interstitial(0);
    script.FinishLoad();
    script.Close();
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(script.IsLoaded());
    // Destroying the ad detaches what was left, so the live count is 0. Two handlers were added
    // and one removed, so the count kept from the moment of destruction is 1, which lets a test
    // detect a game that forgot to detach.
    EXPECT_EQ(script.HandlerCount(), 0u);
    EXPECT_EQ(script.HandlerCountAtDestroy(), 1u) << "the game left a handler attached";
}

TEST(ScriptedAdNetworkTest, BannerReportsItsPixelSize) {
    ScriptedAdNetwork network;
    auto banner = network.CreateBanner("unit", BannerSize::SmartBanner, BannerPosition::Bottom);
    EXPECT_EQ(banner->WidthInPixels(), 1080.0f);
    EXPECT_EQ(banner->HeightInPixels(), 150.0f);
    network.Banner(0).SetPixelSize(720.0f, 100.0f);
    EXPECT_EQ(banner->WidthInPixels(), 720.0f);
    EXPECT_EQ(banner->HeightInPixels(), 100.0f);
    banner->Destroy();
    EXPECT_EQ(banner->WidthInPixels(), 0.0f);
}

TEST(ScriptedAdNetworkTest, CanRaiseOnItsOwnThread) {
    ScriptedAdNetwork network;
    EXPECT_EQ(network.NetworkThreadId(), std::thread::id{});
    network.SetRaiseOnNetworkThread(true);
    // Kept in a variable because the network later stops using this thread, and the final check
    // still has to recognise the events it raised.
    const std::thread::id networkThread = network.NetworkThreadId();
    ASSERT_NE(networkThread, std::thread::id{});
    ASSERT_NE(networkThread, std::this_thread::get_id());

    EventLog log;
    ListenToRewarded(log, network.RewardBasedVideo());
    auto interstitial = network.CreateInterstitial("unit");
    ListenToFive(log, *interstitial);
    // Returns only after the handlers have run on the network's thread, so the log can be checked
    // straight away without a settling step.
    network.Rewarded().FinishLoad();
    // Called without a reward, it grants the default, which is logged as "Reward 1".
    network.Rewarded().GrantReward();
    network.LastInterstitial().FinishLoad();
    EXPECT_EQ(log.Events(), (Lines{"Loaded", "Rewarded Reward 1", "Loaded"}))
        << "each call waits for its handlers";
    EXPECT_EQ(log.Threads(), (std::set{networkThread}));

    network.SetRaiseOnNetworkThread(false);
    network.Rewarded().Close();
    // The log still holds the earlier events, so the set now has both threads: the network's for
    // the first three and this one for the "Closed" raised after switching back.
    EXPECT_EQ(log.Threads(), (std::set{networkThread, std::this_thread::get_id()}));
}

TEST(ScriptedAdNetworkTest, GameMayDestroyAnAdFromAnotherThreadWhileTheNetworkRaises) {
    ScriptedAdNetwork network;
    network.SetRaiseOnNetworkThread(true);
    auto interstitial = network.CreateInterstitial("unit");
    std::promise<void> entered;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    interstitial->OnLoaded.Add([&] {
        entered.set_value();
        released.wait();
    });

    // FinishLoad() waits for its handlers even when they run on the network's thread, so it is
    // called from a helper thread. Called here it would block on the handler before this test
    // could set `release`.
    auto raise = std::async(std::launch::async, [&] { network.Interstitial(0).FinishLoad(); });
    entered.get_future().wait();
    auto destroy = std::async(std::launch::async, [&] { interstitial.reset(); });
    EXPECT_FALSE(FinishesSoon(destroy)) << "the ad was freed while its handler ran";
    release.set_value();
    raise.get();
    destroy.get();
    EXPECT_TRUE(network.Interstitial(0).IsDestroyed());
}

} // namespace
