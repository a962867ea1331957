#include "platform/web/PagePictures.h"

#include "engine/math/BitCast.h"

#include <algorithm>
#include <cmath>

namespace platform {

PagePictures::Key PagePictures::KeyOf(const engine::DrawCommand& group) {
    const auto bits = [](float f) { return engine::BitCast<uint32_t>(f); };
    return {group.first,      bits(group.fill.r), bits(group.fill.g), bits(group.fill.b),
            bits(group.fill.a), bits(group.w),     bits(group.radius)};
}

const PagePictures::Entry* PagePictures::Find(const Key& key) const {
    if (m_last < m_kept.size() && m_kept[m_last].key == key) return &m_kept[m_last];
    for (size_t i = 0; i < m_kept.size(); ++i)
        if (m_kept[i].key == key) {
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
        m_kept[static_cast<size_t>(e - m_kept.data())] = m_kept.back();
        m_kept.pop_back();
    }
}

bool PagePictures::Keeps(const engine::DrawCommand& group, float (&box)[4]) const {
    if (m_kept.empty()) return false;
    const Entry* found = Find(KeyOf(group));
    if (!found) return false;
    // The picture's corners turned and moved with the group's frame, as the replay copies it.
    const Entry& b = *found;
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
