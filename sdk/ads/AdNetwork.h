// The advertising network the game talks to: initialisation, and the factories for
// banners, interstitials and the single rewarded video.
//
// Threading: every call may come from the game's main thread; every event is raised
// on the network's own thread, so handlers must hand their work to the main thread.
// Detaching a handler is safe while the network raises. An ad must not be destroyed
// from inside one of its own handlers (post the destruction instead).
#pragma once

#include "sdk/ads/AdRequest.h"
#include "sdk/ads/AdTypes.h"
#include "sdk/ads/BannerView.h"
#include "sdk/ads/InterstitialAd.h"
#include "sdk/ads/RewardedVideo.h"

#include <memory>
#include <string>

namespace sdk {

class AdNetwork {
public:
    virtual ~AdNetwork() = default;

    virtual void Initialize(const std::string& appId) = 0;
    virtual std::unique_ptr<BannerView> CreateBanner(const std::string& adUnitId, BannerSize size,
                                                     BannerPosition position) = 0;
    virtual std::unique_ptr<InterstitialAd> CreateInterstitial(const std::string& adUnitId) = 0;
    // The one rewarded video of the process; lives as long as the network.
    virtual RewardedVideo& RewardBasedVideo() = 0;

    // The network of the current session (engine::Context), else the one installed
    // before any session. Until one is installed this is a house network running on
    // the steady clock with no presenter.
    static std::shared_ptr<AdNetwork> Current();
    // Installs the network of the current session (of the default context when no
    // session exists; none restores the default on next use). Install before the
    // game starts using ads.
    static void SetCurrent(std::shared_ptr<AdNetwork> network);
};

} // namespace sdk
