// The base of every modal window: at most one popup is open at a time, an opening
// popup slides in from below over the dimmed screen of its parent's ScreenFader, and
// every eleventh close of the same popup shows an interstitial when one is loaded.
#pragma once

#include "engine/scene/Component.h"

#include <cstdint>
#include <string_view>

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

protected:
    // Looks up what the popup needs from the scene (once, at its first use); returns false
    // when something is missing, after logging it with Missing().
    virtual bool ResolveNeeds() { return true; }
    // Whether the popup has what it needs; when it has not, it logged once and disabled
    // itself, and it neither opens nor acts on its buttons.
    bool Ready();
    // Logs that the popup found no `what` in the scene; false.
    bool Missing(std::string_view popup, std::string_view what) const;

private:
    ScreenFader* Fader() const;
    void SlideIn();

    int32_t m_popupClosesCount = 0;
    bool m_needsResolved = false;
    bool m_hasNeeds = false;
};

} // namespace game
