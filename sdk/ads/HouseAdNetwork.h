// The built-in ad network: serves the game's own house ads. A load fills after a
// set delay on the network's clock, or fails at a set rate; showing goes through
// the game's AdPresenter. All events are raised on the network's worker thread, or,
// with the caller-thread executor (the browser build has no threads), inside
// RunDueTasks on the thread that calls it.
#pragma once

#include "sdk/ads/AdClock.h"
#include "sdk/ads/AdNetwork.h"
#include "sdk/ads/AdPresenter.h"

#include <cstdint>
#include <memory>
#include <string>
#include <thread>

namespace sdk {

// How loads of one ad format turn out.
struct HouseAdFill {
    double DelaySeconds = 1.0;
    // Chance that a load fails: 0 never, 1 always, in between drawn from the
    // network's seeded random generator.
    double FailureRate = 0.0;
    std::string FailureMessage = "No fill";

    static HouseAdFill Never(double delaySeconds = 1.0) { return {delaySeconds, 0.0}; }
    static HouseAdFill Always(double delaySeconds = 1.0) { return {delaySeconds, 1.0}; }
};

// Where the network's timed tasks run.
enum class HouseAdExecutor {
    OwnThread,    // a worker thread of its own, started with the network
    CallerThread, // nowhere until RunDueTasks is called, then on the calling thread
};

struct HouseAdOptions {
    HouseAdExecutor Executor = HouseAdExecutor::OwnThread;
    HouseAdFill BannerFill;
    HouseAdFill InterstitialFill;
    HouseAdFill RewardedFill;
    std::uint32_t Seed = 20240501;
    double RewardedDurationSeconds = 15.0;
    double InterstitialCloseDelaySeconds = 5.0;
    Reward RewardGranted{"Reward", 1.0};
    // The screen the banners are measured against.
    int ScreenWidthPixels = 1080;
    int ScreenHeightPixels = 1920;
    float PixelsPerDp = 3.0f;
};

class HouseAdCore;

class HouseAdNetwork final : public AdNetwork {
public:
    // Runs on the steady clock.
    HouseAdNetwork();
    // Runs on `clock`, or on the steady clock when none is given.
    explicit HouseAdNetwork(HouseAdOptions options, std::shared_ptr<AdClock> clock = nullptr);
    // Stops and joins the worker: no event is raised once this returns. Banners and
    // interstitials that outlive the network stay silent.
    ~HouseAdNetwork() override;
    HouseAdNetwork(const HouseAdNetwork&) = delete;
    HouseAdNetwork& operator=(const HouseAdNetwork&) = delete;

    void Initialize(const std::string& appId) override;
    std::unique_ptr<BannerView> CreateBanner(const std::string& adUnitId, BannerSize size,
                                             BannerPosition position) override;
    std::unique_ptr<InterstitialAd> CreateInterstitial(const std::string& adUnitId) override;
    RewardedVideo& RewardBasedVideo() override;

    // Any thread. Without a presenter every show completes at once: an interstitial
    // closes, a rewarded video grants its reward and closes.
    void SetPresenter(std::shared_ptr<AdPresenter> presenter);
    // Any thread; applies to loads requested from now on.
    void SetFill(AdFormat format, HouseAdFill fill);

    // The app id of the last Initialize, empty before.
    std::string AppId() const;
    // Load calls made so far on ads of the format, including superseded ones.
    int LoadRequestCount(AdFormat format) const;
    // Blocks until every task due by the clock's current time has run, including the
    // tasks those tasks start. Returns at once on the worker thread.
    // With the caller-thread executor, returns at once.
    void WaitUntilIdle();
    // With the caller-thread executor: runs every task due by the clock's current time
    // (and those they start that are due too) on this thread; the game's main loop calls
    // it once a frame. Does nothing with the network's own thread.
    void RunDueTasks();
    std::thread::id WorkerThreadId() const;

private:
    std::shared_ptr<HouseAdCore> m_core;
    std::unique_ptr<RewardedVideo> m_rewarded;
};

} // namespace sdk
