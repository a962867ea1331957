// The crate gauge of the offline income popup: the crate's content and its top edge
// follow a level from 0 (empty) to 1 (full) between limits set in the scene.
#pragma once

#include "engine/scene/CloneMap.h"
#include "engine/scene/Component.h"
#include "engine/ui/Graphic.h"

namespace game {

class CrateFill : public engine::Behaviour<CrateFill> {
public:
    engine::Ref<engine::Image> Fill;
    engine::Ref<engine::Image> Top;
    float FillMin = 0;
    float FillMax = 1;
    float TopPosYMin = 0;
    float TopPosYMax = 0;

    // fill is clamped to 0..1.
    void SetFill(float fill);
    // The level last given to SetFill, clamped (the share of the longest counted time away).
    float LastFill() const { return m_fill; }

    void Remap(const engine::CloneMap& map) override { map(Fill, Top); }

private:
    float m_fill = 0;
};

} // namespace game
