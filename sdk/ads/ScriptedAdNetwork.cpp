// The hand-driven ad network for tests and headless runs.
#include "sdk/ads/ScriptedAdNetwork.h"

#include <condition_variable>
#include <deque>
#include <future>
#include <utility>

namespace sdk {

namespace {

// Records the calls the game makes on its ads and raises ad events when a test asks for them. A
// banner or interstitial is a record kept by the network plus a proxy handed to the game; the
// proxy writes to the record, and the record points at the proxy's events until Detach. The
// network's m_mutex guards the records and the call log, and is not held while handlers run.
// Raises go through RunRaise, which runs them on the calling thread or on a RaiseThread while the
// caller waits.
std::string Join(const std::vector<std::string>& items) {
    std::string joined;
    for (const auto& item : items) {
        if (!joined.empty()) joined += ',';
        joined += item;
    }
    return joined;
}

// Test devices a and b give "a,b"; with no test devices the text is empty and the log entry ends
// in a space.
std::string Describe(const AdRequest& request) {
    return Join(request.TestDevices());
}

} // namespace

// The network's own thread: runs each raise handed to it, one at a time.
class ScriptedAdNetwork::RaiseThread {
public:
    RaiseThread() : m_thread([this] { Loop(); }) {}

    // Raises already queued still run, as Loop leaves only once the queue is empty. This must not
    // run on the worker, which cannot join itself.
    ~RaiseThread() {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }

    std::thread::id Id() const { return m_thread.get_id(); }

    // Returns only when the raise has finished, so the raise may refer to the caller's local
    // variables.
    void Run(const std::function<void()>& raise) {
        // A raise begun inside another runs at once: if queued, it would wait for a job that
        // cannot start before the current one ends.
        if (std::this_thread::get_id() == Id()) {
            raise();
            return;
        }
        std::packaged_task<void()> job(raise);
        std::future<void> done = job.get_future();
        {
            std::lock_guard lock(m_mutex);
            m_jobs.push_back(std::move(job));
        }
        m_wake.notify_all();
        // Waits for the job and rethrows here whatever it threw on the worker.
        done.get();
    }

private:
    void Loop() {
        std::unique_lock lock(m_mutex);
        while (true) {
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            // Woken with an empty queue means stopping; jobs still queued at that point are run
            // first.
            if (m_jobs.empty()) return;
            std::packaged_task<void()> job = std::move(m_jobs.front());
            m_jobs.pop_front();
            // Released during the job, so other threads can queue raises meanwhile and the
            // destructor can set m_stopping.
            lock.unlock();
            job();
            lock.lock();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::packaged_task<void()>> m_jobs;
    bool m_stopping = false;
    std::thread m_thread; // last: starts once the rest exists
};

// ---- The game's banner and interstitial objects -------------------------------------

class ScriptedAdNetwork::BannerProxy final : public BannerView {
public:
    explicit BannerProxy(ScriptedAd& record) : m_record(record) {
        m_record.Attach({&OnLoaded, &OnFailedToLoad, &OnOpening, &OnClosed, &OnLeavingApplication});
    }
    // Runs before the base class destroys the events, so the record never keeps pointers to dead
    // ones. The record itself stays in the network, and its counts can be read after the game has
    // dropped the banner.
    ~BannerProxy() override { m_record.Detach(); }

    void Load(const AdRequest& request) override {
        std::lock_guard lock(m_record.m_network.m_mutex);
        // After Destroy the calls on a proxy are neither counted nor logged.
        if (m_record.m_destroyed) return;
        // Nothing loads by itself: the request is only kept, and the outcome comes when FinishLoad
        // or FailLoad is called on the record.
        m_record.m_loads.Push(request);
        m_record.m_network.RecordLocked(m_record.m_name + ".Load " + Describe(request));
    }
    void Show() override {
        std::lock_guard lock(m_record.m_network.m_mutex);
        if (m_record.m_destroyed) return;
        ++m_record.m_shows;
        m_record.m_network.RecordLocked(m_record.m_name + ".Show");
    }
    void Hide() override {
        std::lock_guard lock(m_record.m_network.m_mutex);
        if (m_record.m_destroyed) return;
        ++m_record.m_hides;
        m_record.m_network.RecordLocked(m_record.m_name + ".Hide");
    }
    void Destroy() override { m_record.Detach(); }
    float WidthInPixels() const override {
        std::lock_guard lock(m_record.m_network.m_mutex);
        // Zero once destroyed, although the record keeps the last size set.
        return m_record.m_destroyed ? 0.0f : m_record.m_width;
    }
    float HeightInPixels() const override {
        std::lock_guard lock(m_record.m_network.m_mutex);
        return m_record.m_destroyed ? 0.0f : m_record.m_height;
    }

private:
    ScriptedAd& m_record;
};

class ScriptedAdNetwork::InterstitialProxy final : public InterstitialAd {
public:
    explicit InterstitialProxy(ScriptedAd& record) : m_record(record) {
        m_record.Attach({&OnLoaded, &OnFailedToLoad, &OnOpening, &OnClosed, &OnLeavingApplication});
    }
    ~InterstitialProxy() override { m_record.Detach(); }

    void Load(const AdRequest& request) override {
        std::lock_guard lock(m_record.m_network.m_mutex);
        if (m_record.m_destroyed) return;
        m_record.m_loads.Push(request);
        m_record.m_network.RecordLocked(m_record.m_name + ".Load " + Describe(request));
    }
    bool IsLoaded() const override { return m_record.IsLoaded(); }
    void Show() override {
        std::lock_guard lock(m_record.m_network.m_mutex);
        if (m_record.m_destroyed) return;
        // Counted whether or not an ad is loaded. No event follows from here; Open and Close raise
        // those.
        ++m_record.m_shows;
        // Totals the shows of all interstitials, next to the count for this one.
        ++m_record.m_network.m_interstitialShows;
        m_record.m_loaded = false;
        m_record.m_network.RecordLocked(m_record.m_name + ".Show");
    }
    void Destroy() override { m_record.Detach(); }

private:
    ScriptedAd& m_record;
};

// ---- ScriptedAd ------------------------------------------------------------------------

ScriptedAdNetwork::ScriptedAd::ScriptedAd(ScriptedAdNetwork& network, AdFormat format, std::string name,
                                          std::string adUnitId, BannerSize size, BannerPosition position)
    : m_network(network), m_format(format), m_name(std::move(name)), m_adUnitId(std::move(adUnitId)),
      m_size(size), m_position(position) {
    // Measured as on a 1080 x 1920 screen at 3 pixels per dp.
    m_width = size.IsSmart() ? 1080.0f : static_cast<float>(size.WidthDp()) * 3.0f;
    // A 320 x 50 dp banner measures 960 x 150 pixels; a smart one takes the full 1080 width and is
    // 150 high.
    m_height = size.IsSmart() ? 150.0f : static_cast<float>(size.HeightDp()) * 3.0f;
}

// Called from the proxy's constructor. The pointers lead into the proxy and hold good only until
// Detach resets them.
void ScriptedAdNetwork::ScriptedAd::Attach(const Events& events) {
    std::lock_guard lock(m_network.m_mutex);
    m_events = events;
}

void ScriptedAdNetwork::ScriptedAd::Detach() {
    // Waits for a raise on another thread; inside the ad's own handler it cannot.
    std::unique_lock<std::mutex> raising(m_raiseMutex, std::defer_lock);
    // If the ids match, this thread already holds m_raiseMutex further up, in Raise, and locking
    // it again would hang. Any other thread gets past here only after the running handlers have
    // returned, so a proxy is not destroyed under a raise on another thread.
    if (m_raisingThread.load() != std::this_thread::get_id()) raising.lock();
    std::lock_guard lock(m_network.m_mutex);
    // Destroy followed by the proxy's destructor comes here twice; the second time changes nothing
    // and adds no log entry.
    if (m_destroyed) return;
    // Must come before the reset below, after which the count would be 0. It shows how many
    // handlers the game had left attached.
    m_handlersAtDestroy = HandlerCountLocked();
    m_destroyed = true;
    m_loaded = false;
    m_events.reset();
    m_network.RecordLocked(m_name + ".Destroy");
}

void ScriptedAdNetwork::ScriptedAd::Raise(const std::function<void(const Events&)>& raise,
                                          std::optional<bool> loaded) {
    m_network.RunRaise([&] {
        // Held until the handlers return, which is what Detach waits for. Taken before the
        // network's mutex, in the same order as in Detach, so the two cannot block each other.
        std::lock_guard raising(m_raiseMutex);
        std::optional<Events> events;
        {
            std::lock_guard lock(m_network.m_mutex);
            // Set before the handlers run, so IsLoaded is already true inside an OnLoaded handler.
            // A destroyed ad stays unloaded.
            if (loaded && !m_destroyed) m_loaded = *loaded;
            // Copied out so that the handlers run without the network's mutex, which Load, Show
            // and Destroy lock when a handler calls them.
            events = m_events;
        }
        // After Detach there is nothing to raise on, so a late FinishLoad or Close has no effect.
        if (!events) return;
        m_raisingThread.store(std::this_thread::get_id());
        raise(*events);
        // The default id matches no running thread, so the next Detach takes the lock again.
        m_raisingThread.store(std::thread::id{});
    });
}

void ScriptedAdNetwork::ScriptedAd::FinishLoad() {
    Raise([](const Events& events) { events.Loaded->Raise(); }, true);
}

void ScriptedAdNetwork::ScriptedAd::FailLoad(const std::string& message) {
    Raise([&](const Events& events) { events.FailedToLoad->Raise(message); }, false);
}

void ScriptedAdNetwork::ScriptedAd::Open() {
    // With no loaded value the flag stays as it is; Show, not the opening, clears it.
    Raise([](const Events& events) { events.Opening->Raise(); }, std::nullopt);
}

void ScriptedAdNetwork::ScriptedAd::Close() {
    Raise([](const Events& events) { events.Closed->Raise(); }, std::nullopt);
}

void ScriptedAdNetwork::ScriptedAd::LeaveApplication() {
    Raise([](const Events& events) { events.LeavingApplication->Raise(); }, std::nullopt);
}

std::vector<AdRequest> ScriptedAdNetwork::ScriptedAd::Loads() const {
    std::lock_guard lock(m_network.m_mutex);
    return m_loads.Items();
}

std::size_t ScriptedAdNetwork::ScriptedAd::LoadCount() const {
    std::lock_guard lock(m_network.m_mutex);
    // Can exceed the size of Loads(), which keeps only the newest entries: with room for 3, five
    // loads give 5 here and three there.
    return m_loads.Total();
}

int ScriptedAdNetwork::ScriptedAd::ShowCount() const {
    std::lock_guard lock(m_network.m_mutex);
    return m_shows;
}

int ScriptedAdNetwork::ScriptedAd::HideCount() const {
    std::lock_guard lock(m_network.m_mutex);
    return m_hides;
}

bool ScriptedAdNetwork::ScriptedAd::IsLoaded() const {
    std::lock_guard lock(m_network.m_mutex);
    return m_loaded;
}

bool ScriptedAdNetwork::ScriptedAd::IsDestroyed() const {
    std::lock_guard lock(m_network.m_mutex);
    return m_destroyed;
}

std::size_t ScriptedAdNetwork::ScriptedAd::HandlerCount() const {
    std::lock_guard lock(m_network.m_mutex);
    return HandlerCountLocked();
}

// The caller must hold the network's m_mutex, as HandlerCount and Detach do; locking it here would
// hang them.
std::size_t ScriptedAdNetwork::ScriptedAd::HandlerCountLocked() const {
    if (!m_events) return 0;
    const Events& events = *m_events;
    return events.Loaded->HandlerCount() + events.FailedToLoad->HandlerCount() +
           events.Opening->HandlerCount() + events.Closed->HandlerCount() +
           events.LeavingApplication->HandlerCount();
}

std::size_t ScriptedAdNetwork::ScriptedAd::HandlerCountAtDestroy() const {
    std::lock_guard lock(m_network.m_mutex);
    return m_handlersAtDestroy;
}

// The banner proxy reads these on each call, so the game sees the new size the next time it asks.
// No event is raised.
void ScriptedAdNetwork::ScriptedAd::SetPixelSize(float width, float height) {
    std::lock_guard lock(m_network.m_mutex);
    m_width = width;
    m_height = height;
}

// ---- ScriptedRewarded ------------------------------------------------------------------

void ScriptedAdNetwork::ScriptedRewarded::Load(const AdRequest& request, const std::string& adUnitId) {
    std::lock_guard lock(m_network.m_mutex);
    // Leaves m_loaded alone: a load request does not undo an earlier FinishLoad.
    m_loads.Push({request, adUnitId});
    m_network.RecordLocked("RewardedVideo.Load " + adUnitId + " " + Describe(request));
}

bool ScriptedAdNetwork::ScriptedRewarded::IsLoaded() const {
    // Atomic, because the raises below write it without holding the network's mutex.
    return m_loaded.load();
}

void ScriptedAdNetwork::ScriptedRewarded::Show() {
    std::lock_guard lock(m_network.m_mutex);
    ++m_shows;
    m_loaded.store(false);
    m_network.RecordLocked("RewardedVideo.Show");
}

// Needs no raise mutex or event pointers, unlike ScriptedAd: the network owns the video and the
// game has no call to destroy it.
void ScriptedAdNetwork::ScriptedRewarded::Raise(const std::function<void()>& raise) {
    m_network.RunRaise(raise);
}

void ScriptedAdNetwork::ScriptedRewarded::FinishLoad() {
    Raise([this] {
        // Set before the event, so a handler can see IsLoaded as true and call Show straight away.
        m_loaded.store(true);
        OnLoaded.Raise();
    });
}

void ScriptedAdNetwork::ScriptedRewarded::FailLoad(const std::string& message) {
    Raise([&] {
        m_loaded.store(false);
        OnFailedToLoad.Raise(message);
    });
}

void ScriptedAdNetwork::ScriptedRewarded::Open() {
    Raise([this] { OnOpening.Raise(); });
}

void ScriptedAdNetwork::ScriptedRewarded::Start() {
    Raise([this] { OnStarted.Raise(); });
}

void ScriptedAdNetwork::ScriptedRewarded::GrantReward(sdk::Reward reward) {
    // Capturing the parameter by reference works because RunRaise returns only after the handlers
    // have run.
    Raise([&] { OnRewarded.Raise(reward); });
}

void ScriptedAdNetwork::ScriptedRewarded::Close() {
    Raise([this] { OnClosed.Raise(); });
}

void ScriptedAdNetwork::ScriptedRewarded::LeaveApplication() {
    Raise([this] { OnLeavingApplication.Raise(); });
}

// Each step returns after its handlers have run, so the order holds on the network thread too,
// where each step is a job of its own. Neither Show nor a finished load is required first.
void ScriptedAdNetwork::ScriptedRewarded::WatchToEnd(sdk::Reward reward) {
    Open();
    Start();
    GrantReward(std::move(reward));
    Close();
}

// Leaves out GrantReward, so OnRewarded is not raised.
void ScriptedAdNetwork::ScriptedRewarded::CloseEarly() {
    Open();
    Start();
    Close();
}

std::vector<ScriptedAdNetwork::ScriptedRewarded::LoadCall>
ScriptedAdNetwork::ScriptedRewarded::Loads() const {
    std::lock_guard lock(m_network.m_mutex);
    return m_loads.Items();
}

std::size_t ScriptedAdNetwork::ScriptedRewarded::LoadCount() const {
    std::lock_guard lock(m_network.m_mutex);
    return m_loads.Total();
}

int ScriptedAdNetwork::ScriptedRewarded::ShowCount() const {
    std::lock_guard lock(m_network.m_mutex);
    return m_shows;
}

std::size_t ScriptedAdNetwork::ScriptedRewarded::HandlerCount() const {
    // The events are members of this object, so there is no set of pointers to check first as in
    // ScriptedAd.
    return OnLoaded.HandlerCount() + OnFailedToLoad.HandlerCount() + OnOpening.HandlerCount() +
           OnStarted.HandlerCount() + OnRewarded.HandlerCount() + OnClosed.HandlerCount() +
           OnLeavingApplication.HandlerCount();
}

// ---- ScriptedAdNetwork -----------------------------------------------------------------

ScriptedAdNetwork::ScriptedAdNetwork() : m_rewarded(std::make_unique<ScriptedRewarded>(*this)) {}

// Proxies hold references to records owned here and call Detach when destroyed, so the game must
// drop its banners and interstitials before the network goes.
ScriptedAdNetwork::~ScriptedAdNetwork() = default;

void ScriptedAdNetwork::Initialize(const std::string& appId) {
    std::lock_guard lock(m_mutex);
    // Duplicates are kept: calling Initialize twice with one id gives two entries.
    m_appIds.push_back(appId);
    RecordLocked("Initialize " + appId);
}

std::unique_ptr<BannerView> ScriptedAdNetwork::CreateBanner(const std::string& adUnitId, BannerSize size,
                                                            BannerPosition position) {
    ScriptedAd& record = Add(m_banners, AdFormat::Banner, adUnitId, size, position,
                             "CreateBanner " + adUnitId + " " + ToString(size) + " " + ToString(position));
    // Made after Add has released m_mutex, since the proxy's constructor locks it again in Attach.
    return std::make_unique<BannerProxy>(record);
}

std::unique_ptr<InterstitialAd> ScriptedAdNetwork::CreateInterstitial(const std::string& adUnitId) {
    // The size and position only fill the shared record; the interstitial proxy does not use them.
    ScriptedAd& record = Add(m_interstitials, AdFormat::Interstitial, adUnitId, BannerSize::SmartBanner,
                             BannerPosition::Bottom, "CreateInterstitial " + adUnitId);
    return std::make_unique<InterstitialProxy>(record);
}

RewardedVideo& ScriptedAdNetwork::RewardBasedVideo() {
    return *m_rewarded;
}

ScriptedAdNetwork::ScriptedAd& ScriptedAdNetwork::Add(std::vector<std::unique_ptr<ScriptedAd>>& ads,
                                                      AdFormat format, const std::string& adUnitId,
                                                      BannerSize size, BannerPosition position,
                                                      std::string call) {
    std::lock_guard lock(m_mutex);
    // The size before the push is the new record's index, so the number in the name is the one to
    // pass to Banner or Interstitial: [0] for the first, [1] for the second.
    const std::string name = std::string(ToString(format)) + "[" + std::to_string(ads.size()) + "]";
    ads.push_back(std::unique_ptr<ScriptedAd>(new ScriptedAd(*this, format, name, adUnitId, size, position)));
    RecordLocked(std::move(call) + " -> " + name);
    // The reference stays valid as the vector grows, because the vector moves the pointers and not
    // the records.
    return *ads.back();
}

std::size_t ScriptedAdNetwork::BannerCount() const {
    std::lock_guard lock(m_mutex);
    return m_banners.size();
}

ScriptedAdNetwork::ScriptedAd& ScriptedAdNetwork::Banner(std::size_t index) {
    std::lock_guard lock(m_mutex);
    // An index out of range throws std::out_of_range.
    return *m_banners.at(index);
}

ScriptedAdNetwork::ScriptedAd& ScriptedAdNetwork::LastBanner() {
    std::lock_guard lock(m_mutex);
    // With no banners, size() - 1 wraps to the largest size_t and at() throws instead of reading
    // past the end.
    return *m_banners.at(m_banners.size() - 1);
}

std::size_t ScriptedAdNetwork::InterstitialCount() const {
    std::lock_guard lock(m_mutex);
    return m_interstitials.size();
}

ScriptedAdNetwork::ScriptedAd& ScriptedAdNetwork::Interstitial(std::size_t index) {
    std::lock_guard lock(m_mutex);
    return *m_interstitials.at(index);
}

ScriptedAdNetwork::ScriptedAd& ScriptedAdNetwork::LastInterstitial() {
    std::lock_guard lock(m_mutex);
    return *m_interstitials.at(m_interstitials.size() - 1);
}

std::vector<std::string> ScriptedAdNetwork::InitializedAppIds() const {
    std::lock_guard lock(m_mutex);
    return m_appIds;
}

std::vector<std::string> ScriptedAdNetwork::Calls() const {
    std::lock_guard lock(m_mutex);
    return m_calls.Items();
}

int ScriptedAdNetwork::InterstitialShowCount() const {
    std::lock_guard lock(m_mutex);
    return m_interstitialShows;
}

void ScriptedAdNetwork::ClearCalls() {
    std::lock_guard lock(m_mutex);
    // Clears the log only; show counts, load records and app ids stay.
    m_calls.Clear();
}

void ScriptedAdNetwork::SetRaiseOnNetworkThread(bool enabled) {
    // Declared before the lock and so destroyed after it is released. Dropping the last reference
    // joins the worker, and a raise still running there may need m_mutex to finish.
    std::shared_ptr<RaiseThread> stopped;
    std::lock_guard lock(m_mutex);
    // Enabling twice keeps the same thread and its id.
    if (enabled && !m_raiseThread) m_raiseThread = std::make_shared<RaiseThread>();
    if (!enabled) stopped = std::move(m_raiseThread);
}

std::thread::id ScriptedAdNetwork::NetworkThreadId() const {
    std::lock_guard lock(m_mutex);
    return m_raiseThread ? m_raiseThread->Id() : std::thread::id{};
}

// The caller must hold m_mutex, so that a call and its log entry are seen together.
void ScriptedAdNetwork::RecordLocked(std::string call) {
    m_calls.Push(std::move(call));
}

// Must be called without m_mutex held: it is locked here, and handlers may lock it too.
void ScriptedAdNetwork::RunRaise(const std::function<void()>& raise) {
    std::shared_ptr<RaiseThread> thread;
    {
        std::lock_guard lock(m_mutex);
        // This copy keeps the thread object alive until the raise returns. If a handler turns the
        // network thread off, the waiting caller still holds a reference, so the join does not
        // fall to the worker itself.
        thread = m_raiseThread;
    }
    if (thread)
        thread->Run(raise);
    else
        raise();
}

} // namespace sdk
