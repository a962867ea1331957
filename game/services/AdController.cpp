/*
 * Loads, shows and reloads rewarded videos, interstitials and banners for one controller, which
 * Instance() or Awake sets up through Init. A request attaches handlers where needed and starts a
 * load; the network's events arrive in the Handle methods, whose work is posted to the engine's
 * queue. Failed loads are retried after a delay, and a closed video or interstitial leads to the
 * next request. The availability flag, events and callbacks live in AdShared, reached through the
 * static accessors. Interstitials and banners depend on GameConfig::AllowAD(), while rewarded
 * videos do not check it.
 */
#include "game/services/AdController.h"

#include "engine/log/Log.h"
#include "engine/loop/Engine.h"
#include "engine/loop/Scheduler.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "game/core/Settings.h"
#include "game/services/GameConfig.h"
#include "sdk/analytics/Analytics.h"

namespace game {

namespace {
// Walks the whole subtree and adds to n. Objects already waiting to be destroyed are left out, so
// a duplicate on its way out does not count against a new controller.
void CountControllers(engine::Transform& t, int& n) {
    if (t.GetGameObject().GetComponent<AdController>() && !t.GetGameObject().IsPendingDestroy()) ++n;
    for (engine::Transform* c : t.Children()) CountControllers(*c, n);
}
void Design(std::string_view id) { sdk::Analytics::Current().DesignEvent(id); }
} // namespace

// --- statics ------------------------------------------------------------------

namespace {
// What the controller shares through its static members, one per session.
struct AdShared {
    engine::Ref<AdController> instance;
    engine::ObservableValue<bool> rewardVideoAvailable{false};
    engine::Event<> videoRewarded, videoRewardClosed, videoRewardOpened;
    std::function<void()> videoRewardedCallback, interstitialClosed;
};
AdShared& Shared() { return engine::Context::Current().Get<AdShared>(); }
} // namespace

engine::Ref<AdController>& AdController::m_instance() { return Shared().instance; }
engine::ObservableValue<bool>& AdController::RewardVideoAvailable() { return Shared().rewardVideoAvailable; }
engine::Event<>& AdController::OnVideoRewarded() { return Shared().videoRewarded; }
engine::Event<>& AdController::OnVideoRewardClosed() { return Shared().videoRewardClosed; }
engine::Event<>& AdController::OnVideoRewardOpened() { return Shared().videoRewardOpened; }
std::function<void()>& AdController::OnVideoRewardedCallback() { return Shared().videoRewardedCallback; }
std::function<void()>& AdController::OnInterstitialClosed() { return Shared().interstitialClosed; }

void AdController::ResetStatics() {
    m_instance().Reset();
    RewardVideoAvailable().SetValue(false);
    OnVideoRewardedCallback() = nullptr;
    OnInterstitialClosed() = nullptr;
}

AdController* AdController::Instance() {
    // The first caller may come before the controller's own Awake, so the one found is initialised
    // here; Awake's later Init then returns at its first check.
    if (!m_instance())
        if (engine::Scene* s = engine::Context::Current().GetScene())
            if (AdController* c = s->FindObjectOfType<AdController>()) c->Init();
    return m_instance().Get();
}

// --- life ---------------------------------------------------------------------

AdController::~AdController() {
    // The handlers capture a raw this, so they must be off the ad objects before this one is gone.
    // After OnDestroy the token lists are already empty and these calls do nothing.
    DetachBanner();
    DetachInterstitial();
    DetachRewarded();
}

void AdController::Awake() {
    // The count includes this controller, so 2 or more means that another one exists.
    int controllers = 0;
    for (engine::Transform* root : GetScene().Roots()) CountControllers(*root, controllers);
    if (controllers > 1) {
        // The one already in charge stays. This object stops at once and leaves at the
        // end of the frame (removing it in the middle of its own wake-up is not safe).
        GetGameObject().SetActive(false);
        GetScene().Destroy(GetGameObject());
        return;
    }
    Init();
}

void AdController::OnDestroy() {
    DetachBanner();
    DetachInterstitial();
    DetachRewarded();
    // Only the controller in charge empties the slot; a duplicate being removed must leave the
    // other one registered.
    if (m_instance().Raw() == this) m_instance().Reset();
}

void AdController::Init() {
    // Both Instance() and Awake lead here, and only the first call does the setup; a second pass
    // would add every handler twice.
    if (m_instance()) return;
    m_instance() = this;
    m_initialised = true;
    m_network = sdk::AdNetwork::Current();
    const Settings& settings = Settings::Get();
    m_network->Initialize(settings.appAndroidID);
    // A pointer to the network's own object: unlike the banner and the interstitial, it is reused
    // for each load and never destroyed here.
    rewardBasedVideo = &m_network->RewardBasedVideo();
    auto& v = *rewardBasedVideo;
    // The order matters: DetachRewarded removes the tokens by index, 0 to 6, and expects exactly
    // seven.
    m_rewardedHandlers = {
        v.OnLoaded.Add([this] { HandleRewardBasedVideoLoaded(); }),
        v.OnFailedToLoad.Add([this](const std::string& m) { HandleRewardBasedVideoFailedToLoad(m); }),
        v.OnOpening.Add([this] { HandleRewardBasedVideoOpened(); }),
        v.OnStarted.Add([this] { HandleRewardBasedVideoStarted(); }),
        v.OnRewarded.Add([this](const sdk::Reward& r) { HandleRewardBasedVideoRewarded(r); }),
        v.OnClosed.Add([this] { HandleRewardBasedVideoClosed(); }),
        v.OnLeavingApplication.Add([this] { HandleRewardBasedVideoLeftApplication(); }),
    };
    Subscriptions() += GameConfig::OnAllowADChanged().Subscribe([this](bool allow) { OnAllowAdChanged(allow); });
    RewardVideoAvailable().SetValue(false);
    RequestRewardBasedVideo();
    RequestInterstitial();
}

void AdController::Post(std::function<void()> work) {
    // The network may call from its own thread: the queue is this component's engine's.
    GetEngine().Queue().Post([self = engine::Ref<AdController>(this), work = std::move(work)] {
        // Checked when the work runs, not when it is posted: work that captured a raw this is
        // dropped if the controller has gone in between.
        if (self) work();
    });
}

sdk::AdRequest AdController::CreateAdRequest() const {
    sdk::AdRequest request;
    for (const auto& id : Settings::Get().testDevices) request.AddTestDevice(id);
    return request;
}

// --- rewarded video -----------------------------------------------------------

void AdController::RequestRewardBasedVideo() {
    // Availability falls as soon as a load is asked for, and only HandleRewardBasedVideoLoaded
    // raises it again.
    RewardVideoAvailable().SetValue(false);
    if (rewardBasedVideo) rewardBasedVideo->Load(CreateAdRequest(), Settings::Get().rewardAndroidID);
}

// Asks the network directly, so it can already be true while the posted work that raises
// RewardVideoAvailable still waits in the queue.
bool AdController::IsRewardedVideoLoaded() const { return rewardBasedVideo && rewardBasedVideo->IsLoaded(); }

void AdController::ShowRewardBasedVideo(std::function<void()> callback) {
    // When no video is ready, the callback is dropped without being called and an earlier stored
    // one stays untouched.
    if (!IsRewardedVideoLoaded()) {
        engine::Log::Info("Reward based video ad is not ready yet");
        return;
    }
    // The callback belongs to this video only: a close, a failure or the next show clears it.
    OnVideoRewardedCallback() = std::move(callback);
    rewardBasedVideo->Show();
}

// --- interstitial -------------------------------------------------------------

void AdController::RequestInterstitial() {
    // With ads not allowed, or before Init has set the network, the request is simply ignored.
    if (!GameConfig::AllowAD() || !m_network) return;
    if (interstitial) {
        // The handlers come off first, because DetachInterstitial needs the object that the next
        // two lines destroy and release.
        DetachInterstitial();
        interstitial->Destroy();
        interstitial.reset();
    }
    interstitial = m_network->CreateInterstitial(Settings::Get().interstitialAndroidID);
    auto& i = *interstitial;
    // Kept in the order in which DetachInterstitial removes them by index; a new handler must be
    // added in both places and in the size check there.
    m_interstitialHandlers = {
        i.OnLoaded.Add([this] { HandleInterstitialLoaded(); }),
        i.OnFailedToLoad.Add([this](const std::string& m) { HandleInterstitialFailedToLoad(m); }),
        i.OnOpening.Add([this] { HandleInterstitialOpened(); }),
        i.OnClosed.Add([this] { HandleInterstitialClosed(); }),
        i.OnLeavingApplication.Add([this] { HandleInterstitialLeftApplication(); }),
    };
    i.Load(CreateAdRequest());
}

bool AdController::InterstitialLoaded() const { return interstitial && interstitial->IsLoaded(); }

// The caller's onClosed is called at once when nothing can be shown: ads not allowed, no
// interstitial, the editor platform, or a load not finished. Otherwise it waits for the close
// event, so the caller can put its next step there in both cases.
void AdController::ShowInterstitial(std::function<void()> onClosed) {
    if (!GameConfig::AllowAD() || !interstitial || GetEngine().App().platform == engine::PlatformKind::Editor) {
        if (onClosed) onClosed();
        return;
    }
    if (interstitial->IsLoaded()) {
        // Replaces the previous caller's function, even with an empty one, so this close does not
        // run an older callback.
        OnInterstitialClosed() = std::move(onClosed);
        interstitial->Show();
    } else {
        if (onClosed) onClosed();
        engine::Log::Info("Interstitial is not ready yet");
    }
}

// --- banner -------------------------------------------------------------------

void AdController::RequestBanner(sdk::BannerPosition position, std::optional<sdk::BannerSize> size) {
    if (!GameConfig::AllowAD() || !m_network) return;
    // A request made while a retry is pending cancels it, so the banner is not asked for a second
    // time later.
    m_bannerRetry.Dispose();
    engine::Log::Info("Banner request");
    // Remembered for the retry after a failed load. The size is kept as given, so an unset one
    // stays unset and becomes SmartBanner again.
    m_currentAdPos = position;
    m_currentAdSize = size;
    if (bannerView) {
        DetachBanner();
        bannerView->Destroy();
        bannerView.reset();
    }
    bannerView = m_network->CreateBanner(Settings::Get().bannerAndroidID, size.value_or(sdk::BannerSize::SmartBanner),
                                         position);
    auto& b = *bannerView;
    // Same order as the indices in DetachBanner, which expects exactly five tokens.
    m_bannerHandlers = {
        b.OnLoaded.Add([this] { HandleAdLoaded(); }),
        b.OnFailedToLoad.Add([this](const std::string& m) { HandleAdFailedToLoad(m); }),
        b.OnOpening.Add([this] { HandleAdOpened(); }),
        b.OnClosed.Add([this] { HandleAdClosed(); }),
        b.OnLeavingApplication.Add([this] { HandleAdLeftApplication(); }),
    };
    b.Load(CreateAdRequest());
}

void AdController::ShowBanner() {
    if (bannerView) bannerView->Show();
}
void AdController::HideBanner() {
    if (bannerView) bannerView->Hide();
}
void AdController::DestroyBanner() {
    if (!bannerView) return;
    // Detached before Destroy, so that a late event of the old banner no longer reaches this
    // controller.
    DetachBanner();
    bannerView->Destroy();
    bannerView.reset();
}

engine::Vec2 AdController::GetBannerSizeInPixels() const {
    // No banner takes up no room, so layout code gets 0 by 0.
    if (!bannerView) return {0, 0};
    return {bannerView->WidthInPixels(), bannerView->HeightInPixels()};
}

// Turning ads off removes the banner at once; turning them on loads nothing here, so a banner
// returns only with a new RequestBanner. A loaded interstitial stays, but ShowInterstitial checks
// the setting itself.
void AdController::OnAllowAdChanged(bool allow) {
    if (!allow) DestroyBanner();
}

// --- detaching ----------------------------------------------------------------

void AdController::DetachBanner() {
    // The size check also makes a repeated call harmless: the list is empty after the first one.
    if (!bannerView || m_bannerHandlers.size() != 5) return;
    auto& b = *bannerView;
    b.OnLoaded.Remove(m_bannerHandlers[0]);
    b.OnFailedToLoad.Remove(m_bannerHandlers[1]);
    b.OnOpening.Remove(m_bannerHandlers[2]);
    b.OnClosed.Remove(m_bannerHandlers[3]);
    b.OnLeavingApplication.Remove(m_bannerHandlers[4]);
    m_bannerHandlers.clear();
}

void AdController::DetachInterstitial() {
    // Nothing to do before the first request or after an earlier detach, when the list is empty.
    if (!interstitial || m_interstitialHandlers.size() != 5) return;
    auto& i = *interstitial;
    i.OnLoaded.Remove(m_interstitialHandlers[0]);
    i.OnFailedToLoad.Remove(m_interstitialHandlers[1]);
    i.OnOpening.Remove(m_interstitialHandlers[2]);
    i.OnClosed.Remove(m_interstitialHandlers[3]);
    i.OnLeavingApplication.Remove(m_interstitialHandlers[4]);
    m_interstitialHandlers.clear();
}

void AdController::DetachRewarded() {
    // Empty until Init has filled it, as in a duplicate controller that never got that far.
    if (!rewardBasedVideo || m_rewardedHandlers.size() != 7) return;
    auto& v = *rewardBasedVideo;
    v.OnLoaded.Remove(m_rewardedHandlers[0]);
    v.OnFailedToLoad.Remove(m_rewardedHandlers[1]);
    v.OnOpening.Remove(m_rewardedHandlers[2]);
    v.OnStarted.Remove(m_rewardedHandlers[3]);
    v.OnRewarded.Remove(m_rewardedHandlers[4]);
    v.OnClosed.Remove(m_rewardedHandlers[5]);
    v.OnLeavingApplication.Remove(m_rewardedHandlers[6]);
    m_rewardedHandlers.clear();
}

// --- the network's events -----------------------------------------------------

void AdController::HandleAdLoaded() {
    Post([] {
        Design("AD:Banner:Loaded");
        engine::Log::Info("HandleAdLoaded event received");
    });
}

void AdController::HandleAdFailedToLoad(const std::string& message) {
    // The message is captured by value, since the work runs later, when the caller's string may be
    // gone.
    Post([this, message] {
        Design("AD:Banner:FailedToLoad");
        // The retry waits a minute of real time, then asks again with the same place and size.
        if (bannerView) {
            // The controller is passed as a parameter, not captured: a coroutine copies its
            // parameters into its own frame, while captures stay in the lambda object, which is
            // gone long before the minute is over.
            auto retry = [](AdController* self) -> engine::Routine {
                co_await engine::WaitRealSeconds{60};
                self->RequestBanner(self->m_currentAdPos, self->m_currentAdSize);
            };
            // The handle is kept so that RequestBanner can cancel the wait.
            m_bannerRetry = GetEngine().GetScheduler().Start(retry(this), this);
        }
        engine::Log::Info("HandleFailedToReceiveAd event received with message: " + message);
    });
}

void AdController::HandleAdOpened() {
    Post([] { engine::Log::Info("HandleAdOpened event received"); });
}

void AdController::HandleAdClosed() {
    Post([] {
        Design("AD:Banner:Closed");
        engine::Log::Info("HandleAdClosed event received");
    });
}

void AdController::HandleAdLeftApplication() {
    Post([] { engine::Log::Info("HandleAdLeftApplication event received"); });
}

void AdController::HandleInterstitialLoaded() {
    Post([] {
        Design("AD:Interstitial:Loaded");
        engine::Log::Info("HandleInterstitialLoaded event received");
    });
}

void AdController::HandleInterstitialFailedToLoad(const std::string& message) {
    Post([this, message] {
        Design("AD:Interstitial:FailedToLoad");
        // Fifteen seconds of scaled game time, so the wait stretches with a slowed game, unlike
        // the banner's minute of real time.
        m_interstitialRetry = GetEngine().GetScheduler().After(
            15.0f, [this] { RequestInterstitial(); }, engine::TimeKind::Scaled, this);
        engine::Log::Info("HandleInterstitialFailedToLoad event received with message: " + message);
    });
}

void AdController::HandleInterstitialOpened() {
    Post([] {
        Design("AD:Interstitial:Opened");
        engine::Log::Info("HandleInterstitialOpened event received");
    });
}

void AdController::HandleInterstitialClosed() {
    Post([this] {
        Design("AD:Interstitial:Closed");
        // Replaces the interstitial that has just closed. Because this runs from the queue, the
        // old object is not destroyed from inside its own close event.
        RequestInterstitial();
        if (auto& closed = OnInterstitialClosed()) {
            auto copy = closed; // not cleared: a later close calls it again
            // The copy is called because the callback may itself call ShowInterstitial, which
            // overwrites the stored function while it would still be running.
            copy();
        }
        engine::Log::Info("HandleInterstitialClosed event received");
    });
}

void AdController::HandleInterstitialLeftApplication() {
    Post([] { engine::Log::Info("HandleInterstitialLeftApplication event received"); });
}

void AdController::HandleRewardBasedVideoLoaded() {
    Post([] {
        // The flag goes up on the queue, so its subscribers, such as the boost button, are not
        // called from the network's thread.
        RewardVideoAvailable().SetValue(true);
        Design("AD:RewardBased:Loaded");
    });
}

void AdController::HandleRewardBasedVideoFailedToLoad(const std::string&) {
    Post([this] {
        Design("AD:RewardBased:FailedToLoad");
        // The flag needs no change here, as the request that failed had already lowered it; only
        // the waiting callback is cleared before the retry in ten scaled seconds.
        OnVideoRewardedCallback() = nullptr;
        m_rewardedRetry = GetEngine().GetScheduler().After(
            10.0f, [this] { RequestRewardBasedVideo(); }, engine::TimeKind::Scaled, this);
    });
}

void AdController::HandleRewardBasedVideoOpened() {
    Post([] {
        Design("AD:RewardBased:Opened");
        // Listeners hear of the opening first; then the flag falls, since the video now playing
        // cannot be offered again.
        OnVideoRewardOpened().Raise();
        RewardVideoAvailable().SetValue(false);
    });
}

// Does nothing, but stays registered: its token holds index 3 of the seven that DetachRewarded
// expects.
void AdController::HandleRewardBasedVideoStarted() {}

void AdController::HandleRewardBasedVideoClosed() {
    Post([this] {
        Design("AD:RewardBased:Closed");
        // A video closed before its reward pays nothing, now or at a later reward event.
        OnVideoRewardedCallback() = nullptr;
        // The next load is asked for before the event is raised, so listeners to the close find
        // availability already lowered.
        RequestRewardBasedVideo();
        OnVideoRewardClosed().Raise();
    });
}

// The reward's contents are ignored; the event alone counts. General listeners are told first,
// then the callback given to ShowRewardBasedVideo runs, if one is still stored.
void AdController::HandleRewardBasedVideoRewarded(const sdk::Reward&) {
    Post([this] {
        Design("AD:RewardBased:Rewarded");
        RequestRewardBasedVideo();
        OnVideoRewarded().Raise();
        // At most once: taken out before it runs, so a callback that shows another video keeps its own.
        if (auto callback = std::exchange(OnVideoRewardedCallback(), nullptr)) callback();
    });
}

void AdController::HandleRewardBasedVideoLeftApplication() {
    Post([] { engine::Log::Info("HandleRewardBasedVideoLeftApplication event received"); });
}

} // namespace game
