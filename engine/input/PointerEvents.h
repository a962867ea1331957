// Pointer notifications of an object as events that other components subscribe to
// (down, up, click, drag begin, drag, drag end). Add it to the object to listen to.
#pragma once

#include "engine/input/PointerEventData.h"
#include "engine/reactive/Event.h"
#include "engine/scene/Component.h"

namespace engine {

class PointerEvents : public Behaviour<PointerEvents> {
public:
    PointerEvents() = default;
    PointerEvents(const PointerEvents&) : Behaviour() {} // a copy has no listeners

    Event<const PointerEventData&> PointerDown, PointerUp, PointerClick, BeginDrag, Drag, EndDrag;

    void OnPointerDown(const PointerEventData& e) override { PointerDown.Raise(e); }
    void OnPointerUp(const PointerEventData& e) override { PointerUp.Raise(e); }
    void OnPointerClick(const PointerEventData& e) override { PointerClick.Raise(e); }
    void OnBeginDrag(const PointerEventData& e) override { BeginDrag.Raise(e); }
    void OnDrag(const PointerEventData& e) override { Drag.Raise(e); }
    void OnEndDrag(const PointerEventData& e) override { EndDrag.Raise(e); }

    // The object's PointerEvents, added when it has none.
    static PointerEvents& On(GameObject& object);
};

} // namespace engine
