/*
 * Plays a sound through the object's AudioSource when its control is used. A Button sounds from
 * its OnClick subscription, held from OnEnable to OnDisable; other controls sound from
 * OnPointerUp. Both paths end in PlaySound.
 */
#include "game/ui/PlaySoundOnClick.h"

#include "engine/scene/GameObject.h"
#include "game/ui/SpriteButton.h"

namespace game {

void PlaySoundOnClick::Awake() {
    m_source = GetComponent<engine::AudioSource>();
    m_button = GetComponent<engine::Button>();
    m_toggle = GetComponent<engine::Toggle>();
    m_spriteButton = GetComponent<SpriteButton>();
    // Kept as a plain flag, so OnPointerUp stays silent for such an object even if its button is
    // later gone.
    m_isButton = static_cast<bool>(m_button);
    if (engine::AudioSource* source = m_source.Get()) {
        source->SetPlayOnAwake(false);
        source->SetClip(m_sound);
        source->SetVolume(0.6f);
    }
}

void PlaySoundOnClick::OnEnable() {
    if (m_isButton && m_button) m_buttonClick = m_button->OnClick.Subscribe([this] { PlaySound(); });
}

void PlaySoundOnClick::OnDisable() {
    m_buttonClick.Dispose();
}

void PlaySoundOnClick::OnPointerUp(const engine::PointerEventData&) {
    // Buttons sound on their click event; toggles and sprite buttons here.
    if (GetGameObject().ActiveSelf() && !m_isButton) PlaySound();
}

void PlaySoundOnClick::PlaySound() {
    engine::AudioSource* source = m_source.Get();
    if (!source) return;
    // A button gets here through its own click, so its state is not tested. OnPointerUp does not
    // look at whether a toggle or sprite button is interactable, so that is tested here.
    if (m_button)
        source->Play();
    else if (engine::Toggle* toggle = m_toggle.Get(); toggle && toggle->Interactable())
        source->Play();
    else if (SpriteButton* sprite = m_spriteButton.Get(); sprite && sprite->Interactable.Value())
        source->Play();
}

} // namespace game
