/*
 * Polls the keyboard each frame and turns it into button clicks, popup toggles and camera moves.
 * Update first reads the one-shot keys through Pressed, which compares them with the state kept in
 * m_held, then stops if the ad overlay is active, handles the popup keys, and scrolls only when no
 * popup is open. The arrow keys are read directly and scaled by unscaled frame time, so they keep
 * moving the camera while held.
 */
#include "game/ui/KeyboardControls.h"

#include "engine/loop/Engine.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "game/ui/UIPopup.h"

namespace game {

void KeyboardControls::Remap(const engine::CloneMap& map) {
    for (auto& [popup, button] : MainButtons) map(popup, button);
    map(Settings, AdOverlay);
}

// Each call consumes the change: a second call for the same key in one frame returns false, so ask
// once per key and Update.
bool KeyboardControls::Pressed(engine::Key key) {
    const bool held = GetEngine().GetInput().GetKey(key);
    bool& was = m_held[static_cast<std::size_t>(key)];
    const bool pressed = held && !was;
    was = held;
    return pressed;
}

void KeyboardControls::Update() {
    using engine::Key;
    // Every key's state is read each frame, so a press during the ad does not act after it.
    const bool space = Pressed(Key::Space), enter = Pressed(Key::Enter);
    // Both keys were read beforehand because a short-circuited || would leave Enter's stored state
    // stale whenever Space is pressed.
    const bool main = space || enter;
    const bool pageUp = Pressed(Key::PageUp), pageDown = Pressed(Key::PageDown), settings = Pressed(Key::S);
    const engine::GameObject* overlay = AdOverlay.Get();
    if (overlay && overlay->ActiveSelf()) return;
    if (main) PressMainButton();
    if (settings) ToggleSettings();
    // The tower scrolls only with no popup in front of it.
    if (UIPopup::CurrentOpen()) return;
    const engine::Input& input = GetEngine().GetInput();
    const float dt = GetEngine().GetTime().UnscaledDeltaTime();
    if (input.GetKey(Key::Up)) Scroll(kScrollSpeed * dt);
    if (input.GetKey(Key::Down)) Scroll(-kScrollSpeed * dt);
    // With an orthographic size of 10 a page is 2 * 10 * 0.8 = 16 units; if both keys go down
    // together, Page Up wins.
    if (pageUp || pageDown)
        if (engine::Camera* camera = engine::Camera::Main())
            Scroll((pageUp ? 1.0f : -1.0f) * 2 * camera->OrthographicSize() * kPageShare);
}

void KeyboardControls::PressMainButton() {
    UIPopup* open = UIPopup::CurrentOpen();
    if (!open) return;
    for (auto& [popup, button] : MainButtons) {
        engine::Button* b = button.Get();
        // An entry with no button is skipped, but the first match that has one ends the search
        // even when that button cannot be clicked now.
        if (popup.Get() != open || !b) continue;
        if (b->GetGameObject().ActiveInHierarchy() && b->Interactable()) b->Click();
        return;
    }
}

void KeyboardControls::ToggleSettings() {
    UIPopup* settings = Settings.Get();
    if (!settings) return;
    if (UIPopup::CurrentOpen() == settings) settings->Close();
    else if (!UIPopup::CurrentOpen()) settings->Open(); // another popup stays in front
}

// The camera controller keeps the camera within the floors afterwards.
void KeyboardControls::Scroll(float dz) {
    engine::Camera* camera = engine::Camera::Main();
    if (!camera) return;
    engine::Transform& t = camera->GetTransform();
    engine::Vec3 p = t.LocalPosition();
    p.z += dz;
    t.SetLocalPosition(p);
}

} // namespace game
