/*
 * Sets this label's local z from the upper label's position and drawn height, writing only when it
 * changed.
 */
#include "game/ui/LabelBelow.h"

#include "engine/scene/GameObject.h"

namespace game {

void LabelBelow::LateUpdate() {
    const engine::TextMesh* above = Above.Get();
    if (!above) return;
    engine::Vec3 p = GetTransform().LocalPosition();
    // Both z values are local, so the labels must share a parent space: 4 - 1.2 - 0.15 gives 2.65.
    const float z = above->GetTransform().LocalPosition().z - above->DisplayedHeight() - Gap;
    if (p.z == z) return;
    p.z = z;
    GetTransform().SetLocalPosition(p);
}

} // namespace game
