// Closes the open popup the way its own close button does, on Escape (the system back
// gesture arrives as Escape) and on a tap on the dimmed screen around it. Sits on the
// dim layer, the popups' parent; a popup whose close button is hidden or disabled, or
// that has none, stays open. While the full-screen ad shows, nothing closes.
#pragma once
// Private to game: only its own files include this header.

#include "engine/scene/Component.h"
#include "engine/ui/Button.h"

#include <utility>
#include <vector>

namespace game {

class UIPopup;

class PopupDismiss : public engine::Behaviour<PopupDismiss> {
public:
    // Each closable popup with its close button.
    std::vector<std::pair<engine::Ref<UIPopup>, engine::Ref<engine::Button>>> Closers;
    // The full-screen ad: while it shows, input belongs to the ad.
    engine::Ref<engine::GameObject> AdOverlay;

    void Remap(const engine::CloneMap& map) override;
    void Update() override;
    // A click that reached the dim layer itself: the popup panels take their own clicks.
    void OnPointerClick(const engine::PointerEventData&) override;

    // Closes the open popup through its close button; false when it may not be closed now.
    bool DismissOpen();

private:
    bool AdShowing() const;
    bool m_escapeHeld = false;
};

// Put on a popup's panel so that a click on the panel stays there instead of reaching
// the dim layer behind it.
class ClickBlocker : public engine::Behaviour<ClickBlocker> {
public:
    void OnPointerClick(const engine::PointerEventData&) override {}
};

} // namespace game
