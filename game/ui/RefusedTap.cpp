/*
 * Plays a sound on pointer down when the button or sprite button found beside it in Awake is not
 * interactable.
 */
#include "game/ui/RefusedTap.h"

#include "game/art/Sounds.h"
#include "game/ui/GlobalSoundManager.h"
#include "game/ui/SpriteButton.h"

namespace game {

void RefusedTap::Awake() {
    m_button = GetComponent<engine::Button>();
    m_spriteButton = GetComponent<SpriteButton>();
}

void RefusedTap::OnPointerDown(const engine::PointerEventData&) {
    // A component that is absent does not count as refusing.
    const bool refused = (m_button && !m_button->Interactable()) ||
                         (m_spriteButton && !m_spriteButton->Interactable.Value());
    if (refused) GlobalSoundManager::PlaySound(art::RefusedSound(), 0.7f, 1);
}

} // namespace game
