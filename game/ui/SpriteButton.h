// A button made of a sprite in the world: tinted by state (normal, pressed,
// disabled), it accepts a press only while Interactable, and clicks on the release
// of an accepted press wherever the pointer is then.
#pragma once

#include "engine/math/Vector.h"
#include "engine/reactive/Event.h"
#include "engine/reactive/ObservableValue.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Component.h"

namespace game {

class SpriteButton : public engine::Behaviour<SpriteButton> {
public:
    engine::ObservableValue<bool> Interactable{false};
    engine::Color NormalColor = engine::Color::White();
    engine::Color PressedColor = engine::Color::White();
    engine::Color DisabledColor{0.5f, 0.5f, 0.5f, 1};
    engine::Event<> onClick;

    bool Pressed() const { return m_pressed; }

    void Awake() override;
    void OnPointerDown(const engine::PointerEventData&) override;
    void OnPointerUp(const engine::PointerEventData&) override;

private:
    void SetTint(engine::Color c);

    engine::Ref<engine::SpriteRenderer> m_sprite;
    bool m_pressed = false;
};

} // namespace game
