// A banner ad as the game sees it: created by an AdNetwork, loaded with a request,
// shown and hidden in place. Events come from the network's own thread.
#pragma once

#include "sdk/ads/AdEvent.h"
#include "sdk/ads/AdRequest.h"

#include <string>

namespace sdk {

class BannerView {
public:
    virtual ~BannerView() = default;

    virtual void Load(const AdRequest& request) = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    // Removes the banner for good: later calls do nothing and no event follows.
    virtual void Destroy() = 0;
    // Size on screen, in pixels; 0 once destroyed.
    virtual float WidthInPixels() const = 0;
    virtual float HeightInPixels() const = 0;

    AdEvent<> OnLoaded;
    AdEvent<std::string> OnFailedToLoad; // the network's message
    AdEvent<> OnOpening;
    AdEvent<> OnClosed;
    AdEvent<> OnLeavingApplication;
};

} // namespace sdk
