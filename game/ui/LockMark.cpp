/*
 * Shows the mark while the button is not interactable, polling once a frame; WorldButton is read
 * only when Button is unset.
 */
#include "game/ui/LockMark.h"

#include "engine/scene/GameObject.h"

namespace game {

void LockMark::Remap(const engine::CloneMap& map) {
    map(Button, WorldButton, Mark);
}

void LockMark::LateUpdate() {
    engine::GameObject* mark = Mark.Get();
    if (!mark) return;
    // With neither button set, the mark is kept hidden.
    bool locked = false;
    if (engine::Button* b = Button.Get()) locked = !b->Interactable();
    else if (SpriteButton* w = WorldButton.Get()) locked = !w->Interactable.Value();
    if (mark->ActiveSelf() != locked) mark->SetActive(locked);
}

} // namespace game
