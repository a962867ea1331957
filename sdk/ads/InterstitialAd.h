// A full-screen ad shown between screens: created by an AdNetwork, loaded once and
// shown once. Events come from the network's own thread.
#pragma once

#include "sdk/ads/AdEvent.h"
#include "sdk/ads/AdRequest.h"

#include <string>

namespace sdk {

class InterstitialAd {
public:
    virtual ~InterstitialAd() = default;

    virtual void Load(const AdRequest& request) = 0;
    // Any thread; true from the loaded event until the ad is shown.
    virtual bool IsLoaded() const = 0;
    // Shows the loaded ad; does nothing when none is loaded.
    virtual void Show() = 0;
    // Removes the ad for good: later calls do nothing and no event follows.
    virtual void Destroy() = 0;

    AdEvent<> OnLoaded;
    AdEvent<std::string> OnFailedToLoad; // the network's message
    AdEvent<> OnOpening;
    AdEvent<> OnClosed;
    AdEvent<> OnLeavingApplication;
};

} // namespace sdk
