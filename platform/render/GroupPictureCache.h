// Pictures of draw-list groups (a chicken in one pose, turned one way), kept as
// premultiplied pixels so that a group drawn again is one copy instead of its shapes.
// Memory is bounded: pixels live in one block allocated once, entries in a table of
// fixed size; when either is full, everything is dropped and drawn again as needed
// (a screen's working set of a few hundred pictures fits many times over).
#pragma once

#include "platform/render/RasterTypes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

class GroupPictureCache {
public:
    // What makes pictures the same: the group's key, tint (8-bit RGBA), scale (the
    // float's bits), mirroring and turn (a step of a full circle, see kTurns).
    struct Key {
        uint32_t group = 0, tint = 0, scale = 0;
        uint16_t turn = 0;
        bool mirrored = false;
        bool operator==(const Key&) const = default;
    };
    struct Picture {
        Key key;
        int left = 0, top = 0; // of its top left pixel, from the group's origin
        int width = 0, height = 0;
        size_t offset = 0; // into the pixel block
        size_t runs = 0;   // its first row's run
    };


    // Turns a picture is shown in: a chicken turned by less than half a step (2.8
    // degrees) is shown turned by the step. Pictures are kept for the steps of a quarter
    // turn only and turned by whole quarters as they are copied (which is exact).
    static constexpr int kTurns = 64;
    static constexpr int kTurnsKept = kTurns / 4;
    static uint16_t TurnOf(float radians);
    static float TurnAngle(uint16_t turn);

    explicit GroupPictureCache(size_t maxPixels = size_t{1} << 19, size_t maxPictures = 2048);

    const Picture* Find(const Key& key) const;
    // Keeps a picture of width × height premultiplied pixels (at most 65535 a side);
    // null when it can never fit.
    const Picture* Add(const Key& key, int left, int top, int width, int height, const uint32_t* pixels,
                       int pitchPixels);
    const uint32_t* Pixels(const Picture& p) const { return m_pixels.data() + p.offset; }
    // One for each of its rows.
    // A view of it for SoftwareRasterizer::Composite.
    PictureView View(const Picture& p) const;
    void Clear();

    size_t Pictures() const { return m_count; }
    // Pictures added and times the cache was emptied to make room, for tests and timings.
    long long Added() const { return m_added; }
    int Drops() const { return m_drops; }

private:
    size_t Slot(const Key& key) const;

    size_t m_maxPixels;
    std::vector<uint32_t> m_pixels; // reserved once, filled from the front
    std::vector<RowRun> m_runs;     // the same: each picture's rows, then its columns
    std::vector<Picture> m_table;   // open addressing, width 0 marks a free slot
    size_t m_count = 0;
    long long m_added = 0;
    int m_drops = 0;
};

} // namespace platform
