// Scene wiring: a button that opens (or closes) a popup when clicked.
#pragma once
// Private to game: only its own files include this header.

#include "engine/scene/Component.h"
#include "engine/ui/Button.h"
#include "game/ui/UIPopup.h"

namespace game {

class PopupButton : public engine::Behaviour<PopupButton> {
public:
    enum class Action { Open, Close };
    engine::Ref<engine::Button> Button;
    engine::Ref<UIPopup> Popup;
    Action action = Action::Open;

    void Remap(const engine::CloneMap& map) override { map(Button, Popup); }
    void Awake() override {
        if (!Button) Button = GetComponent<engine::Button>();
        if (Button)
            Subscriptions() += Button->OnClick.Subscribe([this] {
                if (UIPopup* p = Popup.Get()) action == Action::Open ? p->Open() : p->Close();
            });
    }
};

} // namespace game
