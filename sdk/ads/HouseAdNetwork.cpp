// The built-in house ad network. One worker thread runs a queue of timed tasks on
// the network's clock; every fill, show step and event happens in those tasks.
#include "sdk/ads/HouseAdNetwork.h"

#include "sdk/ads/SteadyAdClock.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <unordered_set>
#include <utility>

namespace sdk {

// Everything the network and its ads share. Ads hold it by shared pointer so that an
// ad outliving its network stays harmless; presenter callbacks hold it weakly.
class HouseAdCore : public std::enable_shared_from_this<HouseAdCore> {
public:
    using AdId = std::uint64_t;
    using Work = std::function<void()>;
    // Receives the failure message, or none when the ad filled.
    using FillDone = std::function<void(std::optional<std::string>)>;

    // The generator is seeded from m_options, not from the moved-from parameter, so m_options must
    // stay declared before m_random.
    HouseAdCore(HouseAdOptions options, std::shared_ptr<AdClock> clock)
        : m_options(std::move(options)), m_random(m_options.Seed), m_clock(std::move(clock)) {
        for (auto& count : m_loadRequests)
            count.store(0);
    }

    ~HouseAdCore() { Shutdown(); }

    void Start() {
        // Taking and dropping the lock before the notify closes a gap: a worker that has just read
        // the old time still holds the lock until it waits, so it cannot miss this wake-up.
        m_clockListener = m_clock->AddMoveListener([this] {
            { std::lock_guard lock(m_mutex); }
            m_wake.notify_all();
        });
        // The worker waits for the lock until its id is known to everyone.
        std::lock_guard lock(m_mutex);
        // In this mode no thread is started. The thread that calls Start counts as the worker, and
        // tasks run only when RunDueTasks is called.
        if (m_options.Executor == HouseAdExecutor::CallerThread) {
            m_workerId = std::this_thread::get_id();
            return;
        }
        m_worker = std::thread([this] { RunWorker(); });
        m_workerId = m_worker.get_id();
    }

    // Drops every pending task and joins the worker. Safe to call twice.
    void Shutdown() {
        {
            std::lock_guard lock(m_mutex);
            if (m_stopped) return;
            m_stopped = true;
            m_tasks.clear();
            m_liveAds.clear();
        }
        // Both conditions are notified, because the worker may be asleep on m_wake while callers
        // of WaitUntilIdle or Unregister sleep on m_idle.
        m_wake.notify_all();
        m_idle.notify_all();
        // The join happens with the lock released, since the worker needs the lock to see
        // m_stopped. A task already running finishes first.
        if (m_worker.joinable()) m_worker.join();
        // The listener captures `this`, so it has to be removed before the core is freed.
        m_clock->RemoveMoveListener(m_clockListener);
    }

    // Ids start at 1, which leaves 0 for the network itself. After a shutdown an ad still gets an
    // id, but it is not live, so whatever it posts is dropped.
    AdId Register() {
        std::lock_guard lock(m_mutex);
        const AdId id = m_nextAdId++;
        if (!m_stopped) m_liveAds.insert(id);
        return id;
    }

    // Cancels the ad's tasks and waits for one that is running, so that the ad can
    // be freed once this returns.
    void Unregister(AdId ad) {
        std::unique_lock lock(m_mutex);
        m_liveAds.erase(ad);
        std::erase_if(m_tasks, [ad](const auto& entry) { return entry.second.ad == ad; });
        // On the worker the running task may be the very one that led here, and waiting for it to
        // end would never return.
        if (std::this_thread::get_id() == m_workerId) return;
        m_idle.wait(lock, [&] { return m_runningAd != ad; });
    }

    // Runs `work` on the worker after `delaySeconds`, unless the ad is gone by then.
    // Ad 0 belongs to the network itself.
    void Post(AdId ad, double delaySeconds, Work work) {
        {
            // The live check and the push share one lock, so a task cannot slip in after
            // Unregister has swept the ad's tasks away.
            std::lock_guard lock(m_mutex);
            if (!AcceptsLocked(ad)) return;
            PushLocked(ad, delaySeconds, std::move(work));
        }
        m_wake.notify_all();
    }

    void PostFill(AdId ad, AdFormat format, FillDone done) {
        {
            std::lock_guard lock(m_mutex);
            if (!AcceptsLocked(ad)) return;
            // Only accepted loads are counted; one from an ad that is gone, or made after
            // shutdown, has already returned.
            m_loadRequests[Index(format)].fetch_add(1);
            // The fill as set now decides this load, even if it changes meanwhile.
            HouseAdFill fill = FillLocked(format);
            // The delay is copied out first because `fill` is moved into the closure in the call
            // below, where the order in which arguments are evaluated is not fixed.
            const double delay = fill.DelaySeconds;
            PushLocked(ad, delay,
                       [this, fill = std::move(fill), done = std::move(done)] { done(DecideFill(fill)); });
        }
        m_wake.notify_all();
    }

    // A presenter callback: the first call of any callback sharing `once` runs
    // `work` on the worker; the rest, and calls after the network is gone, do nothing.
    AdPresenter::Callback PresenterCallback(AdId ad, std::shared_ptr<std::atomic<bool>> once, Work work) {
        // The weak pointer lets a presenter keep the callback without keeping the core alive. If
        // the ad has gone meanwhile, Post rejects its id, so `work` never touches a freed ad.
        return [weak = weak_from_this(), ad, once = std::move(once), work = std::move(work)] {
            if (once->exchange(true)) return;
            if (auto core = weak.lock()) core->Post(ad, 0.0, work);
        };
    }

    // Runs `show` with the presenter on the worker, if one is installed then.
    void PostToPresenter(std::function<void(AdPresenter&)> show) {
        // Posting as ad 0 lets the task outlive the ad that asked for it, which is how a destroyed
        // banner still gets hidden.
        Post(0, 0.0, [this, show = std::move(show)] {
            if (auto presenter = Presenter()) show(*presenter);
        });
    }

    // Returns a shared copy, so a presenter replaced during a call stays alive until that call
    // ends, and the lock is not held while the presenter runs.
    std::shared_ptr<AdPresenter> Presenter() const {
        std::lock_guard lock(m_mutex);
        return m_presenter;
    }

    void SetPresenter(std::shared_ptr<AdPresenter> presenter) {
        std::lock_guard lock(m_mutex);
        m_presenter = std::move(presenter);
    }

    // Affects later loads only, as each queued load carries its own copy of the fill.
    void SetFill(AdFormat format, HouseAdFill fill) {
        std::lock_guard lock(m_mutex);
        FillLocked(format) = std::move(fill);
    }

    void SetAppId(std::string appId) {
        std::lock_guard lock(m_mutex);
        m_appId = std::move(appId);
    }

    std::string AppId() const {
        std::lock_guard lock(m_mutex);
        return m_appId;
    }

    int LoadRequestCount(AdFormat format) const { return m_loadRequests[Index(format)].load(); }

    // Idle means that no task is running and none is due yet. With the clock at 3, a task due at 5
    // does not hold the caller up. On the worker itself, or when there is no worker thread, it
    // returns at once.
    void WaitUntilIdle() {
        std::unique_lock lock(m_mutex);
        if (std::this_thread::get_id() == m_workerId || !m_worker.joinable()) return;
        m_idle.wait(lock, [&] {
            return m_stopped ||
                   (!m_busy && (m_tasks.empty() || m_tasks.begin()->first.first > m_clock->Now()));
        });
    }

    std::thread::id WorkerThreadId() const {
        std::lock_guard lock(m_mutex);
        return m_workerId;
    }

    // Unlocked: read only the fields that never change (not the fills).
    const HouseAdOptions& Options() const { return m_options; }

private:
    struct Task {
        AdId ad;
        Work work;
    };

    // The enum values 0 to 2 index m_loadRequests directly, so a new ad format needs a larger
    // array as well as a case in FillLocked.
    static std::size_t Index(AdFormat format) { return static_cast<std::size_t>(format); }

    // The suffix Locked marks methods whose caller must already hold m_mutex, which is not
    // recursive.
    bool AcceptsLocked(AdId ad) const { return !m_stopped && (ad == 0 || m_liveAds.contains(ad)); }

    // A negative delay counts as zero. The sequence number keeps keys unique and ties in posting
    // order: of two tasks due at 2.0 with numbers 4 and 5, number 4 runs first.
    void PushLocked(AdId ad, double delaySeconds, Work work) {
        const double due = m_clock->Now() + std::max(0.0, delaySeconds);
        m_tasks.emplace(std::make_pair(due, m_nextSequence++), Task{ad, std::move(work)});
    }

    HouseAdFill& FillLocked(AdFormat format) {
        switch (format) {
        case AdFormat::Banner:
            return m_options.BannerFill;
        case AdFormat::Interstitial:
            return m_options.InterstitialFill;
        case AdFormat::Rewarded:
            break;
        }
        return m_options.RewardedFill;
    }

    // Runs inside a task, when m_mutex is free, and takes it only to draw from the shared
    // generator. A rate of 0 or less always fills and 1 or more always fails, neither using up a
    // random number. At 0.25 a draw of 0.1 fails and 0.6 fills.
    std::optional<std::string> DecideFill(const HouseAdFill& fill) {
        bool fails = fill.FailureRate >= 1.0;
        if (fill.FailureRate > 0.0 && fill.FailureRate < 1.0) {
            std::lock_guard lock(m_mutex);
            fails = std::uniform_real_distribution<double>(0.0, 1.0)(m_random) < fill.FailureRate;
        }
        if (fails) return fill.FailureMessage;
        return std::nullopt;
    }

public:
    void RunDueTasks() {
        if (m_options.Executor != HouseAdExecutor::CallerThread) return;
        std::unique_lock lock(m_mutex);
        // The queue and the clock are read again after each task, so work that a task posts with
        // no delay also runs before this returns.
        while (!m_stopped && !m_tasks.empty() && m_tasks.begin()->first.first <= m_clock->Now())
            RunFirstTaskLocked(lock);
    }

private:
    void RunWorker() {
        std::unique_lock lock(m_mutex);
        // Every wake-up goes back to the top and checks everything afresh, so early or spurious
        // wake-ups do no harm, and an earlier task added during a wait is picked up.
        while (!m_stopped) {
            if (m_tasks.empty()) {
                m_idle.notify_all();
                m_wake.wait(lock);
                continue;
            }
            const double due = m_tasks.begin()->first.first;
            if (due > m_clock->Now()) {
                // Tasks that are not due yet still count as idle, so waiters are told before the
                // worker sleeps.
                m_idle.notify_all();
                m_clock->WaitUntil(lock, m_wake, due);
                continue;
            }
            RunFirstTaskLocked(lock);
        }
    }

    // Runs the first task with the lock released, so that it may post more.
    void RunFirstTaskLocked(std::unique_lock<std::mutex>& lock) {
        const auto next = m_tasks.begin();
        // The task leaves the map before the lock is released, because other threads may add or
        // erase entries while it runs.
        Task task = std::move(next->second);
        m_tasks.erase(next);
        m_busy = true;
        m_runningAd = task.ad;
        lock.unlock();
        task.work();
        task.work = nullptr; // let go of captured state before reporting idle
        lock.lock();
        m_busy = false;
        m_runningAd = 0;
        m_idle.notify_all();
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_wake; // worker: a task was added, the clock moved, or stop
    std::condition_variable m_idle; // waiters: a task ended or the worker went to sleep
    std::map<std::pair<double, std::uint64_t>, Task> m_tasks; // by due time, then order posted
    std::unordered_set<AdId> m_liveAds;
    AdId m_nextAdId = 1;
    std::uint64_t m_nextSequence = 0;
    AdId m_runningAd = 0;
    // Kept apart from m_runningAd because a task of the network itself runs with ad 0, which looks
    // the same as no task.
    bool m_busy = false;
    bool m_stopped = false;
    std::thread::id m_workerId;

    HouseAdOptions m_options;
    std::mt19937 m_random;
    std::string m_appId;
    std::shared_ptr<AdPresenter> m_presenter;
    std::array<std::atomic<int>, 3> m_loadRequests;

    std::shared_ptr<AdClock> m_clock;
    AdClock::ListenerId m_clockListener = 0;
    std::thread m_worker;
};

namespace {

using AdId = HouseAdCore::AdId;

// Calls from the game only set flags and post tasks; the presenter is called from those tasks.
// m_loaded and m_visible must both be true before the banner goes on screen, whichever comes
// first.
class HouseBanner final : public BannerView {
public:
    HouseBanner(std::shared_ptr<HouseAdCore> core, BannerSize size, BannerPosition position)
        : m_core(std::move(core)), m_id(m_core->Register()), m_position(position) {
        const HouseAdOptions& options = m_core->Options();
        const float density = options.PixelsPerDp;
        if (size.IsSmart()) {
            const float screenHeightDp = static_cast<float>(options.ScreenHeightPixels) / density;
            // The limits belong to the smaller height: 400 dp gives 32 and 720 dp gives 50. A
            // screen 1920 pixels high at density 3 is 640 dp, so the banner is 50 dp, or 150
            // pixels, high.
            const int heightDp = screenHeightDp <= 400.0f ? 32 : screenHeightDp <= 720.0f ? 50 : 90;
            m_width = static_cast<float>(options.ScreenWidthPixels);
            m_height = static_cast<float>(heightDp) * density;
        } else {
            m_width = static_cast<float>(size.WidthDp()) * density;
            m_height = static_cast<float>(size.HeightDp()) * density;
        }
    }

    ~HouseBanner() override { Destroy(); }

    void Load(const AdRequest&) override {
        if (m_destroyed.load()) return;
        // Each load takes a new number and its result counts only while that number is the latest.
        // After two quick loads the first result is dropped without an event.
        const std::uint64_t generation = ++m_generation;
        m_core->PostFill(m_id, AdFormat::Banner, [this, generation](std::optional<std::string> failure) {
            if (generation != m_generation.load()) return;
            m_loaded.store(!failure);
            if (failure) {
                OnFailedToLoad.Raise(*failure);
                return;
            }
            // The event comes before Present, so a handler that calls Hide directly keeps the
            // banner from appearing.
            OnLoaded.Raise();
            Present();
        });
    }

    // A banner is visible from creation, as soon as it has loaded.
    void Show() override {
        if (m_destroyed.load()) return;
        // The flag changes at once, and the task applies it. If nothing has loaded yet, Present
        // does nothing here and the fill task calls it again later.
        m_visible.store(true);
        m_core->Post(m_id, 0.0, [this] { Present(); });
    }

    void Hide() override {
        if (m_destroyed.load()) return;
        m_visible.store(false);
        m_core->Post(m_id, 0.0, [this] { Withdraw(); });
    }

    void Destroy() override {
        // The exchange lets one call through, so the destructor may follow an explicit Destroy.
        if (m_destroyed.exchange(true)) return;
        // Must come before m_onScreen is read: after it no task of this banner runs on another
        // thread, so the plain bool can be read without a lock.
        m_core->Unregister(m_id);
        if (m_onScreen) {
            // The id is copied because the posted task may run after the banner has been freed.
            const int bannerId = BannerId();
            m_core->PostToPresenter([bannerId](AdPresenter& presenter) { presenter.HideBanner(bannerId); });
        }
    }

    float WidthInPixels() const override { return m_destroyed.load() ? 0.0f : m_width; }
    float HeightInPixels() const override { return m_destroyed.load() ? 0.0f : m_height; }

private:
    int BannerId() const { return static_cast<int>(m_id); }

    // Worker thread only, like m_onScreen.
    void Present() {
        // m_onScreen keeps a reload or a repeated Show from placing the banner twice. Without a
        // presenter it stays false, so a later Show can try again.
        if (!m_loaded.load() || !m_visible.load() || m_onScreen) return;
        if (auto presenter = m_core->Presenter()) {
            presenter->ShowBanner(BannerId(), m_position, m_width, m_height);
            m_onScreen = true;
        }
    }

    void Withdraw() {
        if (!m_onScreen) return;
        if (auto presenter = m_core->Presenter()) presenter->HideBanner(BannerId());
        m_onScreen = false;
    }

    std::shared_ptr<HouseAdCore> m_core;
    AdId m_id;
    BannerPosition m_position;
    float m_width = 0.0f;
    float m_height = 0.0f;
    std::atomic<std::uint64_t> m_generation{0};
    std::atomic<bool> m_loaded{false};
    std::atomic<bool> m_visible{true};
    std::atomic<bool> m_destroyed{false};
    bool m_onScreen = false; // worker thread, then read by Destroy after Unregister
};

// One successful load pays for one Show, and the ad must be loaded again after that. Both results
// and playback run as tasks under the ad's id, so Destroy cancels those still waiting.
class HouseInterstitial final : public InterstitialAd {
public:
    explicit HouseInterstitial(std::shared_ptr<HouseAdCore> core)
        : m_core(std::move(core)), m_id(m_core->Register()) {}

    ~HouseInterstitial() override { Destroy(); }

    void Load(const AdRequest&) override {
        if (m_destroyed.load()) return;
        const std::uint64_t generation = ++m_generation;
        m_core->PostFill(m_id, AdFormat::Interstitial,
                         [this, generation](std::optional<std::string> failure) {
                             if (generation != m_generation.load()) return;
                             m_loaded.store(!failure);
                             if (failure)
                                 OnFailedToLoad.Raise(*failure);
                             else
                                 OnLoaded.Raise();
                         });
    }

    bool IsLoaded() const override { return m_loaded.load(); }

    void Show() override {
        // The exchange tests and uses up the loaded ad in one step, so of two Show calls after one
        // load only the first plays.
        if (m_destroyed.load() || !m_loaded.exchange(false)) return;
        m_core->Post(m_id, 0.0, [this] { Play(); });
    }

    void Destroy() override {
        if (m_destroyed.exchange(true)) return;
        m_loaded.store(false);
        m_core->Unregister(m_id);
    }

private:
    void Play() {
        OnOpening.Raise();
        auto presenter = m_core->Presenter();
        // With no presenter the ad opens and closes at once, so a game waiting for OnClosed still
        // goes on.
        if (!presenter) {
            OnClosed.Raise();
            return;
        }
        auto once = std::make_shared<std::atomic<bool>>(false);
        presenter->ShowInterstitial(m_core->Options().InterstitialCloseDelaySeconds,
                                    m_core->PresenterCallback(m_id, once, [this] { OnClosed.Raise(); }));
    }

    std::shared_ptr<HouseAdCore> m_core;
    AdId m_id;
    std::atomic<std::uint64_t> m_generation{0};
    std::atomic<bool> m_loaded{false};
    std::atomic<bool> m_destroyed{false};
};

// Works like the interstitial but has no Destroy. Its tasks capture `this`, so the destructor
// unregisters the id before the members go away.
class HouseRewarded final : public RewardedVideo {
public:
    explicit HouseRewarded(std::shared_ptr<HouseAdCore> core)
        : m_core(std::move(core)), m_id(m_core->Register()) {}

    ~HouseRewarded() override { m_core->Unregister(m_id); }

    void Load(const AdRequest&, const std::string&) override {
        const std::uint64_t generation = ++m_generation;
        m_core->PostFill(m_id, AdFormat::Rewarded, [this, generation](std::optional<std::string> failure) {
            if (generation != m_generation.load()) return;
            m_loaded.store(!failure);
            if (failure)
                OnFailedToLoad.Raise(*failure);
            else
                OnLoaded.Raise();
        });
    }

    bool IsLoaded() const override { return m_loaded.load(); }

    void Show() override {
        if (!m_loaded.exchange(false)) return;
        m_core->Post(m_id, 0.0, [this] { Play(); });
    }

private:
    void Play() {
        OnOpening.Raise();
        OnStarted.Raise();
        auto presenter = m_core->Presenter();
        // With no presenter the video counts as watched to the end, so the reward is granted
        // straight away.
        if (!presenter) {
            Finish(true);
            return;
        }
        // Both callbacks share this flag, so the first one decides. If the presenter reports
        // completion and then an early close, the reward stands and OnClosed is raised once.
        auto once = std::make_shared<std::atomic<bool>>(false);
        presenter->ShowRewarded(m_core->Options().RewardedDurationSeconds,
                                m_core->PresenterCallback(m_id, once, [this] { Finish(true); }),
                                m_core->PresenterCallback(m_id, once, [this] { Finish(false); }));
    }

    // The reward is raised before OnClosed, so a handler of the close already knows whether one
    // was granted. An early close raises OnClosed alone.
    void Finish(bool watchedToEnd) {
        if (watchedToEnd) OnRewarded.Raise(m_core->Options().RewardGranted);
        OnClosed.Raise();
    }

    std::shared_ptr<HouseAdCore> m_core;
    AdId m_id;
    std::atomic<std::uint64_t> m_generation{0};
    std::atomic<bool> m_loaded{false};
};

} // namespace

HouseAdNetwork::HouseAdNetwork() : HouseAdNetwork(HouseAdOptions{}) {}

// A null clock selects the steady clock. The core is started only once a shared pointer owns it,
// since its presenter callbacks rely on weak_from_this.
HouseAdNetwork::HouseAdNetwork(HouseAdOptions options, std::shared_ptr<AdClock> clock)
    : m_core(std::make_shared<HouseAdCore>(std::move(options),
                                           clock ? std::move(clock) : std::make_shared<SteadyAdClock>())) {
    m_core->Start();
    m_rewarded = std::make_unique<HouseRewarded>(m_core);
}

HouseAdNetwork::~HouseAdNetwork() {
    // Stopping first drops the queued tasks and joins any worker thread, so no task is still using
    // the rewarded video when it is freed.
    m_core->Shutdown();
    m_rewarded.reset();
}

void HouseAdNetwork::Initialize(const std::string& appId) {
    m_core->SetAppId(appId);
}

// The ad unit id is ignored, as fills are set per format. The banner shares the core and may
// outlive the network; its later posts are then dropped.
std::unique_ptr<BannerView> HouseAdNetwork::CreateBanner(const std::string&, BannerSize size,
                                                         BannerPosition position) {
    return std::make_unique<HouseBanner>(m_core, size, position);
}

std::unique_ptr<InterstitialAd> HouseAdNetwork::CreateInterstitial(const std::string&) {
    return std::make_unique<HouseInterstitial>(m_core);
}

// The reference is valid only while the network lives, so a caller that keeps it must keep the
// network too.
RewardedVideo& HouseAdNetwork::RewardBasedVideo() {
    return *m_rewarded;
}

void HouseAdNetwork::SetPresenter(std::shared_ptr<AdPresenter> presenter) {
    m_core->SetPresenter(std::move(presenter));
}

void HouseAdNetwork::SetFill(AdFormat format, HouseAdFill fill) {
    m_core->SetFill(format, std::move(fill));
}

std::string HouseAdNetwork::AppId() const {
    return m_core->AppId();
}

int HouseAdNetwork::LoadRequestCount(AdFormat format) const {
    return m_core->LoadRequestCount(format);
}

void HouseAdNetwork::WaitUntilIdle() {
    m_core->WaitUntilIdle();
}

// Does nothing when the network has its own worker thread.
void HouseAdNetwork::RunDueTasks() {
    m_core->RunDueTasks();
}

std::thread::id HouseAdNetwork::WorkerThreadId() const {
    return m_core->WorkerThreadId();
}

} // namespace sdk
