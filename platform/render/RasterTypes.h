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

struct IntRect {
    int x = 0, y = 0, w = 0, h = 0;
};

} // namespace platform
