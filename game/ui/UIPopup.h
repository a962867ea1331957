// The base of every modal window: at most one popup is open at a time, an opening
// popup slides in from below over the dimmed screen of its parent's ScreenFader, and
// every eleventh close of the same popup shows an interstitial when one is loaded.
#pragma once

#include "engine/scene/Component.h"

#include <cstdint>

namespace game {

class ScreenFader;

// Derive popups through engine::Behaviour<MyPopup, UIPopup>; UIPopup itself cannot be copied
// into a scene (it has no Clone()).
class UIPopup : public engine::Component {
public:
    UIPopup() = default;
    // A copy is a new popup object: it has not been closed yet.
    UIPopup(const UIPopup& o) : Component(o) {}

    // Closes the open popup (this one too, if it is the open one), then shows this one.
    void Open();
    // Hides the fader and this popup and counts the close; runs also when not open.
    void Close();

    // Called by Open() while the popup is still hidden.
    virtual void OnOpen() {}
    // Called by Close() while the popup is still visible.
    virtual void OnClose() {}

    // The popup that is open now, or null.
    static UIPopup* CurrentOpen();
    // Closes since this popup's last interstitial.
    int PopupClosesCount() const { return m_popupClosesCount; }

    static void ResetStatics();

private:
    ScreenFader* Fader() const;
    void SlideIn();

    int32_t m_popupClosesCount = 0;
};

} // namespace game
