#include "game/ui/LabelStacker.h"

#include "engine/scene/GameObject.h"
#include "game/ui/IncomeTextAnimation.h"

#include <cmath>

namespace game {

namespace {
// Where the label shows up the screen: its depth plus the part of its height drawn as a rise.
float ScreenUp(const engine::TextMesh& t) {
    const engine::Vec3 p = t.GetTransform().LocalPosition();
    return p.z + t.LiftWithHeight() * t.GetTransform().Position().y;
}
float HalfWidth(const engine::TextMesh& t) {
    return t.CharacterSize() * 0.3f * static_cast<float>(t.Text().size());
}
} // namespace

LabelStacker::Extent LabelStacker::Extent::Of(const engine::TextMesh& t) {
    return {t.GetTransform().LocalPosition().x, HalfWidth(t), t.CharacterSize(), ScreenUp(t)};
}

float LabelStacker::Clearance(const Extent& lower, const Extent& upper) {
    const float dx = std::abs(upper.x - lower.x);
    if (dx >= lower.halfWidth + upper.halfWidth) return 0;
    const float gap = 0.5f * (lower.size + upper.size);
    const float dv = upper.up - lower.up;
    return std::abs(dv) < gap ? gap - dv : 0;
}

float LabelStacker::Clearance(const engine::TextMesh& lower, const engine::TextMesh& upper) {
    return Clearance(Extent::Of(lower), Extent::Of(upper));
}

void LabelStacker::UpdateCandidates() {
    const engine::Transform& self = GetTransform();
    const bool rescan = !m_scanned || self.ChildrenVersion() != m_childrenVersion;
    if (rescan) {
        m_scanned = true;
        m_childrenVersion = self.ChildrenVersion();
        m_candidates.clear();
        for (engine::Transform* child : self.Children()) {
            engine::GameObject& go = child->GetGameObject();
            if (!go.GetComponent<IncomeTextAnimation>()) continue;
            if (auto* text = go.GetComponent<engine::TextMesh>()) m_candidates.push_back({text, &go});
        }
    }
    // Most of a pool is hidden: its labels are sorted out again only when one of the
    // children was shown or hidden (a child's flag changes nowhere else).
    if (!rescan && self.ChildrenShownVersion() == m_shownVersion) return;
    m_shownVersion = self.ChildrenShownVersion();
    m_active.clear();
    constexpr size_t kAhead = 8; // the objects lie apart on the heap: fetched a few ahead
    for (size_t i = 0; i < m_candidates.size(); ++i) {
        if (i + kAhead < m_candidates.size()) {
            const char* ahead = reinterpret_cast<const char*>(m_candidates[i + kAhead].object);
            __builtin_prefetch(ahead);
            __builtin_prefetch(ahead + 64); // its flags lie past the name and tag
        }
        const Candidate& c = m_candidates[i];
        if (c.text.Get() && c.object->ActiveSelf()) m_active.push_back(c);
    }
}

void LabelStacker::LateUpdate() {
    UpdateCandidates();
    m_labels.clear();
    for (const Candidate& c : m_active) {
        engine::TextMesh* text = c.text.Get();
        if (text && !text->Text().empty()) m_labels.push_back(text);
    }
    m_extents.clear();
    for (const engine::TextMesh* label : m_labels) m_extents.push_back(Extent::Of(*label));
    // Each label clears every one before it in the pool; a pushed label can only rise.
    for (size_t i = 1; i < m_labels.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            if (const float up = Clearance(m_extents[j], m_extents[i]); up > 0) {
                engine::Transform& t = m_labels[i]->GetTransform();
                engine::Vec3 p = t.LocalPosition();
                p.z += up;
                t.SetLocalPosition(p);
                m_extents[i].up = ScreenUp(*m_labels[i]);
            }
}

} // namespace game
