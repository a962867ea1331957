// How the house network puts its ads on screen. The game supplies the overlay.
//
// The network calls these methods on its own worker thread: an implementation must
// post the work to its main thread and return at once. The completion callbacks may
// be called from any thread; only the first call of a show's callbacks counts.
#pragma once

#include "sdk/ads/AdTypes.h"

#include <functional>

namespace sdk {

class AdPresenter {
public:
    using Callback = std::function<void()>;

    virtual ~AdPresenter() = default;

    // Plays a rewarded video of the given length. Call onCompleted when it has been
    // watched to the end, onClosedEarly when the player closes it before that.
    virtual void ShowRewarded(double durationSeconds, Callback onCompleted, Callback onClosedEarly) = 0;
    // Shows an interstitial whose close button appears after closeDelaySeconds; call
    // onClosed when the player closes it.
    virtual void ShowInterstitial(double closeDelaySeconds, Callback onClosed) = 0;
    // Places banner `bannerId` on screen, or removes it. Optional.
    virtual void ShowBanner(int bannerId, BannerPosition position, float widthPixels, float heightPixels) {
        (void)bannerId, (void)position, (void)widthPixels, (void)heightPixels;
    }
    virtual void HideBanner(int bannerId) { (void)bannerId; }
};

} // namespace sdk
