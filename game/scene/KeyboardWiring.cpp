/*
 * Creates a KeyboardControls object and fills its links by looking up named objects under the
 * canvas's "Popups" transform and the ad overlay's canvas. The lookups happen once, so the popups
 * and the overlay must be built before this runs. Without "Popups" no object is created; past that
 * point a missing name just leaves its own link out.
 */
#include "game/scene/KeyboardWiring.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "game/ui/KeyboardControls.h"
#include "game/ui/UIPopup.h"

namespace game {

void BuildKeyboardControls(engine::Scene& s, GameSceneObjects& out) {
    engine::Transform* popups = out.canvas ? out.canvas->GetTransform().Find("Popups") : nullptr;
    if (!popups) return;
    auto& keys = s.CreateObject("KeyboardControls").AddComponent<KeyboardControls>();
    // The popup each main button belongs to is the nearest one above it.
    for (const char* name :
         {"LevelUpCollectButton", "OfflineClaimButton", "PrestigeClaimButton", "FloorUpgradeButton", "DepotUpgradeButton"}) {
        engine::Transform* t = popups->Find(name);
        if (!t) continue;
        auto* button = t->GetGameObject().GetComponent<engine::Button>();
        UIPopup* popup = nullptr;
        // The climb starts at the button's own object and stops at the first UIPopup, or past the
        // root with popup still null.
        for (engine::Transform* up = t; up && !popup; up = up->Parent()) popup = up->GetGameObject().GetComponent<UIPopup>();
        if (button && popup) keys.MainButtons.push_back({popup, button});
    }
    if (engine::Transform* settings = popups->Find("SettingsPopup"))
        keys.Settings = settings->GetGameObject().GetComponent<UIPopup>();
    if (engine::GameObject* ads = out.adOverlayCanvas.Get())
        if (engine::Transform* overlay = ads->GetTransform().Find("AdOverlay")) keys.AdOverlay = &overlay->GetGameObject();
}

} // namespace game
