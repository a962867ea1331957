// Keeps the floating labels of one owner (a floor's trip figures, the market's sale
// figures) from piling into an unreadable smear: after the frame's moves, a label that
// overlaps an earlier one on the screen is pushed up just clear of it, so that labels
// born together read as a short stack.
#pragma once

#include "engine/render/TextMesh.h"
#include "engine/scene/Component.h"

#include <vector>

namespace game {

class LabelStacker : public engine::Behaviour<LabelStacker> {
public:
    LabelStacker() = default;
    LabelStacker(const LabelStacker& o) : Behaviour(o) {} // the scratch list is not copied

    void Awake() override { m_labels.reserve(16); }
    void LateUpdate() override;

    // How far (in the label's own units, up the screen) `upper` must move to clear `lower`;
    // 0 when they do not overlap.
    static float Clearance(const engine::TextMesh& lower, const engine::TextMesh& upper);

private:
    std::vector<engine::TextMesh*> m_labels; // kept between frames: a steady frame allocates nothing
};

} // namespace game
