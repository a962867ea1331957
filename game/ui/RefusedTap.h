// A low buzz when the player presses a button that cannot be used now (not enough
// money, nothing to collect yet): sits beside a UI button or a sprite button.
#pragma once
// Private to game: only its own files include this header.

#include "engine/scene/Component.h"
#include "engine/ui/Button.h"

namespace game {

class SpriteButton;

class RefusedTap : public engine::Behaviour<RefusedTap> {
public:
    void Awake() override;
    void OnPointerDown(const engine::PointerEventData&) override;

private:
    engine::Ref<engine::Button> m_button;
    engine::Ref<SpriteButton> m_spriteButton;
};

} // namespace game
