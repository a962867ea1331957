// A padlock on a button that cannot be pressed now (too dear, not yet due, no video to
// show): the grey tint alone says it only to those who see colours well. The mark is a
// child object of the button, shown while the button is not interactable.
#pragma once
// Private to game: only its own files include this header.

#include "engine/scene/CloneMap.h"
#include "engine/ui/Button.h"
#include "game/ui/SpriteButton.h"

namespace game {

class LockMark : public engine::Behaviour<LockMark> {
public:
    engine::Ref<engine::Button> Button;     // an interface button, or
    engine::Ref<SpriteButton> WorldButton;  // a button in the world
    engine::Ref<engine::GameObject> Mark;

    void Remap(const engine::CloneMap& map) override;
    void LateUpdate() override;
};

} // namespace game
