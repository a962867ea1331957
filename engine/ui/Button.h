// A pressable interface element. It raises OnClick on a click while interactable and
// tints its target graphic by state (normal, pressed, disabled). Toggle flips its
// value on a click while interactable.
#pragma once

#include "engine/reactive/Event.h"
#include "engine/scene/Component.h"
#include "engine/ui/Graphic.h"

namespace engine {

class Button : public Behaviour<Button> {
public:
    Button() = default;
    Button(const Button& o)
        : Behaviour(o), targetGraphic(o.targetGraphic), normalColor(o.normalColor), pressedColor(o.pressedColor),
          disabledColor(o.disabledColor), m_interactable(o.m_interactable) {}

    Event<> OnClick;
    Ref<Graphic> targetGraphic;
    Color normalColor = Color::White();
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.6f, 0.6f, 0.6f, 0.6f};

    bool Interactable() const { return m_interactable; }
    void SetInteractable(bool i);
    bool Pressed() const { return m_pressed; }
    // Raises OnClick as a click would (used by hold-to-repeat).
    void Click() { OnClick.Raise(); }

    void Remap(const CloneMap& map) override;
    void Awake() override;
    void OnPointerDown(const PointerEventData&) override;
    void OnPointerUp(const PointerEventData&) override;
    void OnPointerClick(const PointerEventData&) override;

private:
    void ApplyTint();
    bool m_interactable = true;
    bool m_pressed = false;
};

class Toggle : public Behaviour<Toggle> {
public:
    Toggle() = default;
    Toggle(const Toggle& o) : Behaviour(o), m_isOn(o.m_isOn), m_interactable(o.m_interactable) {}
    Event<bool> OnValueChanged;
    bool IsOn() const { return m_isOn; }
    void SetIsOn(bool on);
    bool Interactable() const { return m_interactable; }
    void SetInteractable(bool i) { m_interactable = i; }
    void OnPointerClick(const PointerEventData&) override;

private:
    bool m_isOn = false;
    bool m_interactable = true;
};

} // namespace engine
