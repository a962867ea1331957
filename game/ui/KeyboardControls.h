// The desktop's keys: Space or Enter presses the open popup's main button (collect, claim,
// upgrade), the arrow keys scroll the tower while held and Page Up / Page Down move it by
// most of a screen, and S opens the settings (or closes them when they are open). Escape
// is PopupDismiss's. Each key acts on its press, once, however long it is held; nothing
// acts while the full-screen ad shows.
#pragma once
// Private to game: only its own files include this header.

#include "engine/input/Input.h"
#include "engine/scene/Component.h"
#include "engine/ui/Button.h"

#include <array>
#include <utility>
#include <vector>

namespace game {

class UIPopup;

class KeyboardControls : public engine::Behaviour<KeyboardControls> {
public:
    static constexpr float kScrollSpeed = 40.0f; // world units a second, arrow held
    static constexpr float kPageShare = 0.8f;    // of the screen's height, per page key

    // Each popup with the button its main key presses.
    std::vector<std::pair<engine::Ref<UIPopup>, engine::Ref<engine::Button>>> MainButtons;
    engine::Ref<UIPopup> Settings;
    engine::Ref<engine::GameObject> AdOverlay;

    void Remap(const engine::CloneMap& map) override;
    void Update() override;

private:
    bool Pressed(engine::Key key); // went down since the last frame
    void PressMainButton();
    void ToggleSettings();
    void Scroll(float dz);

    std::array<bool, static_cast<std::size_t>(engine::Key::Count)> m_held{};
};

} // namespace game
