/*
 * Maps one clamped level linearly onto two ranges, the image's fill amount and the top edge's
 * height.
 */
#include "game/ui/CrateFill.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>

namespace game {

void CrateFill::SetFill(float fill) {
    float t = std::clamp(fill, 0.0f, 1.0f);
    m_fill = t;
    if (Fill) Fill->SetFillAmount(FillMin + (FillMax - FillMin) * t);
    // With limits of -100 and 60, a level of 0.5 gives -20.
    if (Top)
        if (auto* rect = Top->GetComponent<engine::RectTransform>())
            rect->anchoredPosition.y = TopPosYMin + (TopPosYMax - TopPosYMin) * t;
}

} // namespace game
