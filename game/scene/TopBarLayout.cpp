#include "game/scene/TopBarLayout.h"

#include <algorithm>

namespace game {

namespace {
// Canvas units from the top of the safe area: one row, or the balance over the level bar.
constexpr float kRowY = -90, kSecondRowY = -230;
constexpr float kOneRowHeight = 180, kTwoRowsHeight = 320;
constexpr float kGearRoom = 160; // the gear's width and margins at the right end of the row
} // namespace

void TopBarLayout::Update() {
    if (Balance && Balance->ParentRect().width != m_arrangedFor) Arrange();
}

void TopBarLayout::Arrange() {
    engine::RectTransform* balance = Balance.Get();
    engine::RectTransform* level = Level.Get();
    if (!balance || !level) return;
    m_arrangedFor = balance->ParentRect().width;
    const bool wide = m_arrangedFor >= wideFrom;
    if (wide) {
        // Balance left of the middle, level bar right of it, both on the first row, moved
        // left as far as the settings gear at the row's right end needs.
        const float shift = std::max(0.0f, level->sizeDelta.x + 20 - (m_arrangedFor / 2 - kGearRoom));
        balance->anchoredPosition = {-balance->sizeDelta.x / 2 - 40 - shift, kRowY};
        level->anchoredPosition = {level->sizeDelta.x / 2 + 20 - shift, kRowY};
    } else {
        balance->anchoredPosition = {0, kRowY};
        level->anchoredPosition = {0, kSecondRowY};
    }
    if (engine::RectTransform* backing = Backing.Get()) backing->sizeDelta.y = kAboveSafeArea + (wide ? kOneRowHeight : kTwoRowsHeight);
}

} // namespace game
