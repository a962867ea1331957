// Holds the references that mark the banner's place in the interface: the canvas and
// the placeholder rectangle. It has no behaviour; nothing places or sizes the banner.
#pragma once
// Private to game: only its own files include this header.

#include "engine/scene/CloneMap.h"
#include "engine/scene/Component.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace game {

class BannerResize : public engine::Behaviour<BannerResize> {
public:
    engine::Ref<engine::Canvas> Canvas;
    engine::Ref<engine::RectTransform> BannerPlace;

    void Remap(const engine::CloneMap& map) override { map(Canvas, BannerPlace); }
};

} // namespace game
