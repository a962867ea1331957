// Keeps the floating labels of one owner (a floor's trip figures, the market's sale
// figures) from piling into an unreadable smear: after the frame's moves, a label that
// overlaps an earlier one on the screen is pushed up just clear of it, so that labels
// born together read as a short stack.
#pragma once

#include "engine/render/TextMesh.h"
#include "engine/scene/Component.h"

#include <cstdint>
#include <vector>

namespace game {

class LabelStacker : public engine::Behaviour<LabelStacker> {
public:
    LabelStacker() = default;
    LabelStacker(const LabelStacker& o) : Behaviour(o) {} // the scratch lists are not copied

    void Awake() override {
        m_labels.reserve(16);
        m_active.reserve(16);
        m_extents.reserve(16);
    }
    void LateUpdate() override;

    // How far (in the label's own units, up the screen) `upper` must move to clear `lower`;
    // 0 when they do not overlap.
    static float Clearance(const engine::TextMesh& lower, const engine::TextMesh& upper);

private:
    // What the overlap test reads of a label, taken once a frame (and again for a label
    // that moved): a floor's labels are compared pair by pair.
    struct Extent {
        float x = 0;         // across the screen
        float halfWidth = 0; // estimated from the text
        float size = 0;      // character size
        float up = 0;        // up the screen
        static Extent Of(const engine::TextMesh& t);
    };
    static float Clearance(const Extent& lower, const Extent& upper);

    // Finds the children that are floating labels again when the children changed. A floor
    // holds its chickens too (hundreds on a grown floor): looking through each one's
    // components, or even comparing the list, every frame cost more than the stacking.
    void UpdateCandidates();

    // Kept between frames: a steady frame allocates nothing.
    bool m_scanned = false;
    uint32_t m_childrenVersion = 0;                           // of the children when last looked through
    uint32_t m_shownVersion = 0;                              // of their active flags when last sorted
    // Those of them that are floating labels, with their objects: most are hidden, and the
    // object's flag is the one thing read of those.
    struct Candidate {
        engine::Ref<engine::TextMesh> text;
        const engine::GameObject* object; // the text's own, valid while the text is
    };
    std::vector<Candidate> m_candidates;
    std::vector<Candidate> m_active; // those of them that were active when last sorted
    std::vector<engine::TextMesh*> m_labels;                  // this frame's shown labels
    std::vector<Extent> m_extents;                            // and what the test reads of them
};

} // namespace game
