// The network's one rewarded video: loaded with a request and an ad unit, shown,
// and granting a reward when watched to the end. Events come from the network's
// own thread.
#pragma once

#include "sdk/ads/AdEvent.h"
#include "sdk/ads/AdRequest.h"
#include "sdk/ads/AdTypes.h"

#include <string>

namespace sdk {

class RewardedVideo {
public:
    virtual ~RewardedVideo() = default;

    virtual void Load(const AdRequest& request, const std::string& adUnitId) = 0;
    // Any thread; true from the loaded event until the video is shown.
    virtual bool IsLoaded() const = 0;
    // Shows the loaded video; does nothing when none is loaded. Watched to the end:
    // opening, started, rewarded, closed. Closed early: opening, started, closed.
    virtual void Show() = 0;

    AdEvent<> OnLoaded;
    AdEvent<std::string> OnFailedToLoad; // the network's message
    AdEvent<> OnOpening;
    AdEvent<> OnStarted;
    AdEvent<Reward> OnRewarded;
    AdEvent<> OnClosed;
    AdEvent<> OnLeavingApplication;
};

} // namespace sdk
