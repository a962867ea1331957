// The game's single facade over the advertising network: keeps one rewarded video
// and one interstitial loaded, reloads them after use or failure, reports ad events
// as analytics events and log lines, and publishes whether a rewarded video can be
// shown. The network raises its events on its own thread; every handler only posts
// its work to the main thread's queue, so no game state is touched elsewhere.
#pragma once

#include "engine/math/Vector.h"
#include "engine/reactive/Event.h"
#include "engine/reactive/ObservableValue.h"
#include "engine/scene/Component.h"
#include "sdk/ads/AdNetwork.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace game {

class AdController : public engine::Behaviour<AdController> {
public:
    AdController() = default;
    AdController(const AdController&) : Behaviour() {}
    ~AdController() override;

    // The live controller; finds it in the scene (and initialises it) when none is cached.
    static AdController* Instance();
    // True while a rewarded video is loaded and not yet opened.
    static engine::ObservableValue<bool>& RewardVideoAvailable();
    static engine::Event<>& OnVideoRewarded();
    static engine::Event<>& OnVideoRewardClosed();
    static engine::Event<>& OnVideoRewardOpened();
    static void ResetStatics();

    bool IsRewardedVideoLoaded() const;
    void ShowRewardBasedVideo(std::function<void()> callback = {});
    bool InterstitialLoaded() const;
    void ShowInterstitial(std::function<void()> onClosed = {});
    void RequestInterstitial();
    void RequestBanner(sdk::BannerPosition position = sdk::BannerPosition::Bottom,
                       std::optional<sdk::BannerSize> size = std::nullopt);
    void ShowBanner();
    void HideBanner();
    void DestroyBanner();
    engine::Vec2 GetBannerSizeInPixels() const;
    bool HasBanner() const { return bannerView != nullptr; }

    void Awake() override;
    void OnDestroy() override;

    // The network's events (any thread): each posts its work to the main thread.
    void HandleAdLoaded();
    void HandleAdFailedToLoad(const std::string& message);
    void HandleAdOpened();
    void HandleAdClosed();
    void HandleAdLeftApplication();
    void HandleInterstitialLoaded();
    void HandleInterstitialFailedToLoad(const std::string& message);
    void HandleInterstitialOpened();
    void HandleInterstitialClosed();
    void HandleInterstitialLeftApplication();
    void HandleRewardBasedVideoLoaded();
    void HandleRewardBasedVideoFailedToLoad(const std::string& message);
    void HandleRewardBasedVideoOpened();
    void HandleRewardBasedVideoStarted();
    void HandleRewardBasedVideoRewarded(const sdk::Reward& reward);
    void HandleRewardBasedVideoClosed();
    void HandleRewardBasedVideoLeftApplication();

private:
    void Init();
    sdk::AdRequest CreateAdRequest() const;
    void RequestRewardBasedVideo();
    void OnAllowAdChanged(bool allow);
    void DetachBanner();
    void DetachInterstitial();
    void DetachRewarded();
    // Runs work on the main thread at the start of a later frame, if this controller lives.
    void Post(std::function<void()> work);

    static engine::Ref<AdController>& m_instance();
    static std::function<void()>& OnVideoRewardedCallback();
    static std::function<void()>& OnInterstitialClosed();

    std::unique_ptr<sdk::BannerView> bannerView;
    std::unique_ptr<sdk::InterstitialAd> interstitial;
    sdk::RewardedVideo* rewardBasedVideo = nullptr;
    std::shared_ptr<sdk::AdNetwork> m_network;
    sdk::BannerPosition m_currentAdPos = sdk::BannerPosition::Bottom;
    std::optional<sdk::BannerSize> m_currentAdSize = sdk::BannerSize::SmartBanner;
    std::vector<uint64_t> m_bannerHandlers, m_interstitialHandlers, m_rewardedHandlers;
    engine::Subscription m_bannerRetry, m_interstitialRetry, m_rewardedRetry;
    bool m_initialised = false;
};

} // namespace game
