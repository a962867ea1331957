#include "game/ui/SpriteButton.h"

namespace game {

void SpriteButton::Awake() {
    m_sprite = GetComponent<engine::SpriteRenderer>();
    Subscriptions() += Interactable.Subscribe([this](bool interactable) {
        SetTint(interactable ? NormalColor : DisabledColor);
        m_pressed = false;
    });
}

void SpriteButton::SetTint(engine::Color c) {
    if (engine::SpriteRenderer* sprite = m_sprite.Get()) sprite->SetColor(c);
}

void SpriteButton::OnPointerDown(const engine::PointerEventData&) {
    if (!Interactable.Value()) return;
    SetTint(PressedColor);
    m_pressed = true;
}

void SpriteButton::OnPointerUp(const engine::PointerEventData&) {
    // No test that the pointer is still over the sprite: any release of a press clicks.
    if (!m_pressed) return;
    SetTint(NormalColor);
    onClick.Raise();
}

} // namespace game
