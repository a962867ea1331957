// Turns a click on an image into an event whose listeners the scene sets.
#pragma once

#include "engine/reactive/Event.h"
#include "engine/scene/Component.h"

namespace game {

class OnImageClick : public engine::Behaviour<OnImageClick> {
public:
    engine::Event<> OnClick;

    void OnPointerClick(const engine::PointerEventData&) override { OnClick.Raise(); }
};

} // namespace game
