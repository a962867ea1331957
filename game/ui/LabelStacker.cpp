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

float LabelStacker::Clearance(const engine::TextMesh& lower, const engine::TextMesh& upper) {
    const float dx = std::abs(upper.GetTransform().LocalPosition().x - lower.GetTransform().LocalPosition().x);
    if (dx >= HalfWidth(lower) + HalfWidth(upper)) return 0;
    const float gap = 0.5f * (lower.CharacterSize() + upper.CharacterSize());
    const float dv = ScreenUp(upper) - ScreenUp(lower);
    return std::abs(dv) < gap ? gap - dv : 0;
}

void LabelStacker::LateUpdate() {
    m_labels.clear();
    for (engine::Transform* child : GetTransform().Children()) {
        engine::GameObject& go = child->GetGameObject();
        if (!go.ActiveSelf() || !go.GetComponent<IncomeTextAnimation>()) continue;
        if (auto* text = go.GetComponent<engine::TextMesh>(); text && !text->Text().empty()) m_labels.push_back(text);
    }
    // Each label clears every one before it in the pool; a pushed label can only rise.
    for (size_t i = 1; i < m_labels.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            if (const float up = Clearance(*m_labels[j], *m_labels[i]); up > 0) {
                engine::Transform& t = m_labels[i]->GetTransform();
                engine::Vec3 p = t.LocalPosition();
                p.z += up;
                t.SetLocalPosition(p);
            }
}

} // namespace game
