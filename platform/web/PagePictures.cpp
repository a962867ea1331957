#include "platform/web/PagePictures.h"

#include "engine/math/BitCast.h"

#include <algorithm>
#include <cmath>

namespace platform {

size_t PagePictures::Hash::operator()(const Key& k) const {
    uint32_t h = 2166136261u;
    for (uint32_t w : k) h = (h ^ w) * 16777619u;
    return h;
}

PagePictures::Key PagePictures::KeyOf(const engine::DrawCommand& group) {
    const auto bits = [](float f) { return engine::BitCast<uint32_t>(f); };
    return {group.first,      bits(group.fill.r), bits(group.fill.g), bits(group.fill.b),
            bits(group.fill.a), bits(group.w),     bits(group.radius)};
}

void PagePictures::Keep(const Key& key, float x0, float y0, float x1, float y1) {
    m_kept.insert_or_assign(key, Box{x0, y0, x1, y1});
}

bool PagePictures::Keeps(const engine::DrawCommand& group, float (&box)[4]) const {
    if (m_kept.empty()) return false;
    const auto it = m_kept.find(KeyOf(group));
    if (it == m_kept.end()) return false;
    // The picture's corners turned and moved with the group's frame, as the replay copies it.
    const Box& b = it->second;
    const float c = std::cos(group.rotation), s = std::sin(group.rotation);
    float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (int corner = 0; corner < 4; ++corner) {
        const float lx = corner & 1 ? b.x1 : b.x0, ly = corner & 2 ? b.y1 : b.y0;
        const float x = group.x + c * lx - s * ly, y = group.y + s * lx + c * ly;
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
    if (!std::isfinite(x0 + y0 + x1 + y1)) return false;
    box[0] = x0, box[1] = y0, box[2] = x1, box[3] = y1;
    return true;
}

} // namespace platform
