/*
 * Stores premultiplied pictures in one shared pixel block and finds them again through a hash
 * table with linear probing. Add appends a picture's pixels, then one run per row and one per
 * column, and its table entry keeps offsets into both arrays. Find follows the same probe path
 * from Slot, and View turns an entry into pointers for copying. Clear empties all three stores
 * together, so an entry or view obtained earlier must not be used after an Add that had to make
 * room.
 */
#include "platform/render/GroupPictureCache.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

namespace platform {

uint16_t GroupPictureCache::TurnOf(float radians) {
    const float steps = radians * (static_cast<float>(kTurns) / (2 * std::numbers::pi_v<float>));
    if (!std::isfinite(steps)) return 0;
    // The fmod keeps the value small enough for lround. Rounding can still give 64 or a negative
    // step, which the next line wraps: minus a quarter turn is -16 and becomes 48.
    const long turn = std::lround(std::fmod(steps, static_cast<float>(kTurns)));
    return static_cast<uint16_t>(((turn % kTurns) + kTurns) % kTurns);
}

float GroupPictureCache::TurnAngle(uint16_t turn) {
    return static_cast<float>(turn) * (2 * std::numbers::pi_v<float> / static_cast<float>(kTurns));
}

// The table size is a power of two so that Slot and the probing can wrap with a mask: 2048
// pictures give 4096 slots.
GroupPictureCache::GroupPictureCache(size_t maxPixels, size_t maxPictures)
    : m_maxPixels(maxPixels), m_table(std::bit_ceil(std::max<size_t>(maxPictures, 4) * 2)) {}

size_t GroupPictureCache::Slot(const Key& key) const {
    uint64_t h = key.group * 0x9E3779B97F4A7C15ull;
    h ^= (h >> 29) + key.tint * 0xBF58476D1CE4E5B9ull;
    h ^= (h >> 31) + key.scale * 0x94D049BB133111EBull;
    h ^= (h >> 27) + (static_cast<uint64_t>(key.turn) << 1 | (key.mirrored ? 1u : 0u)) * 0x9E3779B97F4A7C15ull;
    h ^= h >> 33;
    return static_cast<size_t>(h) & (m_table.size() - 1);
}

const GroupPictureCache::Picture* GroupPictureCache::Find(const Key& key) const {
    for (size_t i = Slot(key);; i = (i + 1) & (m_table.size() - 1)) {
        const Picture& p = m_table[i];
        // Entries are not removed singly, so a free slot ends the search: the key cannot lie
        // further along.
        if (p.width == 0) return nullptr;
        if (p.key == key) return &p;
    }
}

const GroupPictureCache::Picture* GroupPictureCache::Add(const Key& key, int left, int top, int width, int height,
                                                         const uint32_t* pixels, int pitchPixels) {
    const size_t size = static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(std::max(height, 0));
    if (size == 0 || size > m_maxPixels || width > 0xffff || height > 0xffff) return nullptr;
    if (m_pixels.capacity() < m_maxPixels) {
        m_pixels.reserve(m_maxPixels);
        m_runs.reserve(m_maxPixels / 4);
    }
    // The table stays at most half full, so that a search ends soon on a free slot.
    if (m_pixels.size() + size > m_maxPixels || m_runs.size() + static_cast<size_t>(height + width) > m_runs.capacity() ||
        (m_count + 1) * 2 > m_table.size()) {
        Clear();
        ++m_drops;
    }
    size_t i = Slot(key);
    while (m_table[i].width != 0 && !(m_table[i].key == key))
        i = (i + 1) & (m_table.size() - 1);
    // A key added again reuses its slot; its former pixels stay in the block until the next Clear.
    if (m_table[i].width == 0) ++m_count;
    ++m_added;
    Picture& p = m_table[i];
    p = {key, left, top, width, height, m_pixels.size(), m_runs.size()};
    // Each row's and each column's run: where it shows, and its longest opaque stretch.
    auto runOf = [&](const uint32_t* first, ptrdiff_t step, int n) {
        auto alpha = [&](int i) { return first[i * step] >> 24; };
        // Alphas 0, 128, 255, 255, 0 give begin 1, solid 2 to 4, end 4; a fully transparent line
        // gives its length four times.
        int begin = 0, end = n;
        while (begin < end && alpha(begin) == 0) ++begin;
        while (end > begin && alpha(end - 1) == 0) --end;
        int solidBegin = begin, solidEnd = begin;
        for (int i = begin; i < end;) {
            int run = i;
            while (run < end && alpha(run) == 255) ++run;
            if (run - i > solidEnd - solidBegin) solidBegin = i, solidEnd = run;
            i = run + 1;
        }
        m_runs.push_back({static_cast<uint16_t>(begin), static_cast<uint16_t>(solidBegin),
                          static_cast<uint16_t>(solidEnd), static_cast<uint16_t>(end)});
    };
    for (int y = 0; y < height; ++y) {
        const uint32_t* row = pixels + static_cast<ptrdiff_t>(y) * pitchPixels;
        m_pixels.insert(m_pixels.end(), row, row + width);
        runOf(row, 1, width);
    }
    for (int x = 0; x < width; ++x)
        runOf(pixels + x, pitchPixels, height);
    return &p;
}

PictureView GroupPictureCache::View(const Picture& p) const {
    const RowRun* rows = m_runs.data() + p.runs;
    return {m_pixels.data() + p.offset, rows, rows + p.height, p.width, p.height, p.width};
}

void GroupPictureCache::Clear() {
    std::fill(m_table.begin(), m_table.end(), Picture{});
    m_pixels.clear();
    m_runs.clear();
    m_count = 0;
}

} // namespace platform
