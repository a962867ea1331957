// Plain data the renderer works in, free of any window system: 8-bit colours, points
// and vertices in screen pixels (y down), integer rectangles. A Vertex keeps its
// position and colour where a GPU API with strided arrays can read them directly.
#pragma once

#include <cstdint>

namespace platform {

struct Rgba8 {
    uint8_t r = 0, g = 0, b = 0, a = 0;
};

struct PointF {
    float x = 0, y = 0;
};

struct Vertex {
    PointF position;
    Rgba8 color;
};

// Where a row of a picture shows: pixels [begin, end) are not transparent, and
// [solidBegin, solidEnd) among them are opaque (copied rather than blended).
struct RowRun {
    uint16_t begin = 0, solidBegin = 0, solidEnd = 0, end = 0;
};

// A premultiplied picture to composite (alpha in the top byte, colours already
// multiplied by it), with the part of each row and of each column that shows.
struct PictureView {
    const uint32_t* pixels = nullptr;
    const RowRun* rows = nullptr;    // one for each row, or null
    const RowRun* columns = nullptr; // one for each column, or null
    int width = 0, height = 0, pitch = 0;
};

struct IntRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool Empty() const { return w <= 0 || h <= 0; }
};

// The smallest rectangle holding both (an empty one adds nothing).
inline IntRect Joined(const IntRect& a, const IntRect& b) {
    if (b.Empty()) return a;
    if (a.Empty()) return b;
    const int x0 = a.x < b.x ? a.x : b.x, y0 = a.y < b.y ? a.y : b.y;
    const int x1 = a.x + a.w > b.x + b.w ? a.x + a.w : b.x + b.w, y1 = a.y + a.h > b.y + b.h ? a.y + a.h : b.y + b.h;
    return {x0, y0, x1 - x0, y1 - y0};
}

} // namespace platform
