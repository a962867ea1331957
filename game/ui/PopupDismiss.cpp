/*
 * Turns an Escape press or a click on this object into a click on the open popup's close button.
 * Both routes end in DismissOpen, which finds that button in Closers, so the button's own
 * listeners do the closing.
 */
#include "game/ui/PopupDismiss.h"

#include "engine/input/Input.h"
#include "engine/loop/Engine.h"
#include "engine/scene/GameObject.h"
#include "game/ui/UIPopup.h"

namespace game {

void PopupDismiss::Remap(const engine::CloneMap& map) {
    for (auto& [popup, button] : Closers) map(popup, button);
    map(AdOverlay);
}

bool PopupDismiss::AdShowing() const {
    const engine::GameObject* overlay = AdOverlay.Get();
    return overlay && overlay->ActiveSelf();
}

bool PopupDismiss::DismissOpen() {
    UIPopup* open = UIPopup::CurrentOpen();
    if (!open || AdShowing()) return false;
    for (auto& [popup, button] : Closers) {
        if (popup.Get() != open) continue;
        engine::Button* close = button.Get();
        // An unusable button ends the search with false, just as a popup missing from the list
        // does.
        if (!close || !close->GetGameObject().ActiveInHierarchy() || !close->Interactable()) return false;
        close->Click();
        return true;
    }
    return false;
}

void PopupDismiss::Update() {
    // Escape acts on its press, once, however long it is held.
    const bool held = GetEngine().GetInput().GetKey(engine::Key::Escape);
    if (held && !m_escapeHeld) DismissOpen();
    m_escapeHeld = held;
}

void PopupDismiss::OnPointerClick(const engine::PointerEventData&) {
    DismissOpen();
}

} // namespace game
