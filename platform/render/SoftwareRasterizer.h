// Draws the tessellated triangles (colour per vertex, blended over), anti-aliased
// convex polygons and tinted text masks straight into a 32-bit XRGB pixel buffer: a
// window's framebuffer where no GPU is worth using, or memory for headless pictures.
// Pixels are sampled at their centres and shared triangle edges are covered once.
// The top byte of a pixel is alpha: it stays opaque in a window, and a target cleared
// to transparent ends up holding a premultiplied picture to composite later.
#pragma once

#include "platform/render/RasterTypes.h"

#include <cstdint>
#include <span>

namespace platform {

class SoftwareRasterizer {
public:
    // Rows of pitch pixels (not bytes); the clip is reset to the whole target.
    void Begin(uint32_t* pixels, int width, int height, int pitchPixels);
    // Fills the clip rectangle.
    void Clear(uint32_t xrgb);
    // Limits drawing to the rectangle (null: the whole target).
    void SetClip(const IntRect* clip);

    void DrawTriangles(std::span<const Vertex> vertices, std::span<const int> indices);
    // A convex polygon of one colour, one span per row.
    void FillConvex(std::span<const PointF> points, Rgba8 color);
    // The same, anti-aliased: coverage rises from nothing at the polygon's edges to full
    // `band` pixels inside them (measured square to each edge), so a polygon grown by half
    // a band has a soft edge centred on the outline it was grown from.
    void FillConvexSmooth(std::span<const PointF> points, Rgba8 color, float band);
    // An 8-bit coverage mask (a text label) tinted by colour. Mask pixel (u, v) lands at
    // anchor + R(rotation) · ((u, v) · scale − pivot), rotation clockwise on screen.
    void DrawMask(const uint8_t* mask, int width, int height, int pitch, Rgba8 color, float anchorX,
                  float anchorY, float pivotX, float pivotY, float scale, float rotation);
    // A premultiplied picture (what these calls draw into a target cleared to 0) over
    // the target, turned clockwise by `quarters` quarter turns (exactly: pixels land on
    // pixels), the turned picture's top left pixel at (left, top).
    void Composite(const PictureView& picture, int left, int top, int quarters = 0);

private:
    void Triangle(const Vertex& a, const Vertex& b, const Vertex& c);
    // Two triangles sharing a diagonal, as one convex quad; false when it is not convex
    // or not of one colour (then it is drawn as triangles).
    bool Quad(const Vertex& a, const Vertex& b, const Vertex& c, const Vertex& d);
    // Calls span(row, xs, xe, yc) for each row of a convex polygon.
    template <class SpanFn> void ConvexSpans(const PointF* points, int n, SpanFn&& span);
    void Span(uint32_t* row, int xs, int xe, Rgba8 color);

    uint32_t* m_pixels = nullptr;
    int m_width = 0, m_height = 0, m_pitch = 0;
    int m_clipX0 = 0, m_clipY0 = 0, m_clipX1 = 0, m_clipY1 = 0; // half-open
};

} // namespace platform
