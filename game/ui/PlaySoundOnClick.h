// The click sound of a control on the same object: a UI button sounds on its click
// event; a toggle or a sprite button sounds on pointer up while it is interactable.
#pragma once

#include "engine/audio/Audio.h"
#include "engine/audio/AudioSource.h"
#include "engine/reactive/Subscription.h"
#include "engine/scene/Component.h"
#include "engine/ui/Button.h"

namespace game {

class SpriteButton;

class PlaySoundOnClick : public engine::Behaviour<PlaySoundOnClick> {
public:
    // The click sound, set by the scene (the clip is owned by its sound library).
    const engine::AudioClip* m_sound = nullptr;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnPointerUp(const engine::PointerEventData&) override;

private:
    void PlaySound();

    engine::Ref<engine::AudioSource> m_source;
    engine::Ref<engine::Button> m_button;
    engine::Ref<engine::Toggle> m_toggle;
    engine::Ref<SpriteButton> m_spriteButton;
    bool m_isButton = false;
    // Held while enabled.
    engine::Subscription m_buttonClick;
};

} // namespace game
