/*
 * Keeps the list of pictures the page reports and works out the screen box one would cover for a
 * group. Keep and Forget change the list, and Keeps turns a group command into a key and looks it
 * up; all three go through Find, so the scale slack applies to them alike.
 */
#include "platform/web/PagePictures.h"

#include "engine/math/BitCast.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform {

PagePictures::Key PagePictures::KeyOf(const engine::DrawCommand& group) {
    const auto bits = [](float f) { return engine::BitCast<uint32_t>(f); };
    return {group.first,      bits(group.fill.r), bits(group.fill.g), bits(group.fill.b),
            bits(group.fill.a), bits(group.w),     bits(group.radius)};
}

const PagePictures::Entry* PagePictures::Find(const Key& key) const {
    // The scale's bits are compared as unsigned numbers, larger minus smaller so that the
    // difference can't wrap. Near scale 1.0, 2048 steps are about 0.00024.
    const auto matches = [&](const Key& kept) {
        for (size_t w = 0; w < key.size(); ++w)
            if (w == kScaleWord ? std::max(kept[w], key[w]) - std::min(kept[w], key[w]) > kScaleSlack : kept[w] != key[w])
                return false;
        return true;
    };
    // m_last may be stale after Forget or ForgetAll, so both its range and its key are checked
    // before it is used.
    if (m_last < m_kept.size() && matches(m_kept[m_last].key)) return &m_kept[m_last];
    for (size_t i = 0; i < m_kept.size(); ++i)
        if (matches(m_kept[i].key)) {
            m_last = i;
            return &m_kept[i];
        }
    return nullptr;
}

void PagePictures::Keep(const Key& key, float x0, float y0, float x1, float y1) {
    if (const Entry* e = Find(key))
        m_kept[static_cast<size_t>(e - m_kept.data())] = {key, x0, y0, x1, y1};
    else
        m_kept.push_back({key, x0, y0, x1, y1});
}

void PagePictures::Forget(const Key& key) {
    if (const Entry* e = Find(key)) {
        // The last entry fills the gap, so the list's order is not kept.
        m_kept[static_cast<size_t>(e - m_kept.data())] = m_kept.back();
        m_kept.pop_back();
    }
}

bool PagePictures::Keeps(const engine::DrawCommand& group, float (&box)[4]) const {
    if (m_kept.empty()) return false;
    const Entry* found = Find(KeyOf(group));
    if (!found) return false;
    // The picture's corners turned and moved with the group's frame, as the replay copies it:
    // turned to the nearest of its steps (reckoned as the page does, in doubles rounding
    // halves up), its origin on the nearest pixel, the corners of the copy on whole pixels.
    const Entry& b = *found;
    constexpr double kTurns = 64;
    // A rotation of 0.1 is 1.02 steps and becomes step 1, about 0.098 radians. Exactly -0.5 steps
    // becomes 0, where std::round would give -1.
    const double step = std::floor(group.rotation * kTurns / (2 * std::numbers::pi) + 0.5);
    const auto turn = static_cast<float>(step * (2 * std::numbers::pi / kTurns));
    const float c = std::cos(turn), s = std::sin(turn);
    float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (int corner = 0; corner < 4; ++corner) {
        const float lx = corner & 1 ? b.x1 : b.x0, ly = corner & 2 ? b.y1 : b.y0;
        const float x = group.x + c * lx - s * ly, y = group.y + s * lx + c * ly;
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
    // A NaN position loses every comparison above, leaving x0 at INFINITY and x1 at -INFINITY;
    // their sum is NaN, so the group counts as not kept.
    if (!std::isfinite(x0 + y0 + x1 + y1)) return false;
    // Covers the rounding not done here: up to half a pixel for the origin and less than one for a
    // corner.
    constexpr float kPixels = 2;
    box[0] = x0 - kPixels, box[1] = y0 - kPixels, box[2] = x1 + kPixels, box[3] = y1 + kPixels;
    return true;
}

} // namespace platform
