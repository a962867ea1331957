#include "platform/render/SoftwareRasterizer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform {

namespace {

// Source over destination, a in 0..255: red and blue travel together in one 32-bit
// word (16 bits each), alpha and green in another; x / 255 is (x + 128 + (x >> 8)) >> 8.
// The top byte is blended as alpha too (a source is opaque where it covers), so the same
// code draws into a window (which stays opaque) and into a premultiplied picture that
// starts transparent.
struct Source {
    uint32_t rb, ag; // (r << 16) | b, and (255 << 16) | g
    Source(int r, int g8, int b)
        : rb((static_cast<uint32_t>(r) << 16) | static_cast<uint32_t>(b)),
          ag((255u << 16) | static_cast<uint32_t>(g8)) {}
};

inline uint32_t Blend(uint32_t dst, Source s, uint32_t a) {
    const uint32_t ia = 255 - a;
    uint32_t rb = (dst & 0x00ff00ffu) * ia + s.rb * a;
    uint32_t ag = ((dst >> 8) & 0x00ff00ffu) * ia + s.ag * a;
    rb = ((rb + 0x00800080u + ((rb >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
    ag = (ag + 0x00800080u + ((ag >> 8) & 0x00ff00ffu)) & 0xff00ff00u;
    return ag | rb;
}

inline uint32_t Blend(uint32_t dst, int r, int g, int b, int a) {
    return Blend(dst, Source(r, g, b), static_cast<uint32_t>(a));
}

inline int ToByte(float v) {
    return static_cast<int>(std::min(std::max(v, 0.0f), 255.0f) + 0.5f);
}

// The first pixel whose centre is at or after the coordinate: ceil(v − ½), without
// the library call std::ceil becomes on plain x86-64 (it runs several times a row).
inline int FirstCentre(float v) {
    const float x = std::min(1e7f, std::max(-1e7f, v - 0.5f)); // stays an int, whatever came in
    const int i = static_cast<int>(x); // rounds toward zero: already the ceiling below zero
    return i + (x > static_cast<float>(i) ? 1 : 0);
}

// i mod n for 0 <= i < 2n, without the division (walkers step round a polygon by 1 or n − 1).
inline int Wrap(int i, int n) {
    return i >= n ? i - n : i;
}

// Moves a walker down its side of the polygon to the edge that spans the row centre
// yc (re-aiming it when it changes edge) and returns that edge's x at yc.
template <class Walker, class Aim> float EdgeX(Walker& wk, const PointF* p, int n, float yc, Aim& aim) {
    if (p[wk.next].y < yc) {
        for (int guard = 0; p[wk.next].y < yc && guard < n; ++guard) {
            wk.at = wk.next;
            wk.next = Wrap(wk.next + wk.step, n);
        }
        aim(wk);
    }
    return p[wk.at].x + (yc - p[wk.at].y) * wk.slope;
}

} // namespace

void SoftwareRasterizer::Begin(uint32_t* pixels, int width, int height, int pitchPixels) {
    m_pixels = pixels;
    m_width = width;
    m_height = height;
    m_pitch = pitchPixels;
    SetClip(nullptr);
}

void SoftwareRasterizer::Clear(uint32_t xrgb) {
    for (int y = m_clipY0; y < m_clipY1; ++y)
        std::fill(m_pixels + static_cast<ptrdiff_t>(y) * m_pitch + m_clipX0,
                  m_pixels + static_cast<ptrdiff_t>(y) * m_pitch + m_clipX1, xrgb);
}

void SoftwareRasterizer::SetClip(const IntRect* clip) {
    m_clipX0 = 0;
    m_clipY0 = 0;
    m_clipX1 = m_width;
    m_clipY1 = m_height;
    if (!clip) return;
    m_clipX0 = std::clamp(clip->x, 0, m_width);
    m_clipY0 = std::clamp(clip->y, 0, m_height);
    m_clipX1 = std::clamp(clip->x + clip->w, m_clipX0, m_width);
    m_clipY1 = std::clamp(clip->y + clip->h, m_clipY0, m_height);
}

void SoftwareRasterizer::DrawTriangles(std::span<const Vertex> vertices, std::span<const int> indices) {
    const size_t n = indices.size();
    for (size_t i = 0; i + 2 < n;) {
        // (a, b, c) then (a, c, d) is the quad a b c d: the tessellator's edge bands come so.
        if (i + 5 < n && indices[i + 3] == indices[i] && indices[i + 4] == indices[i + 2] &&
            Quad(vertices[indices[i]], vertices[indices[i + 1]], vertices[indices[i + 2]],
                 vertices[indices[i + 5]])) {
            i += 6;
            continue;
        }
        Triangle(vertices[indices[i]], vertices[indices[i + 1]], vertices[indices[i + 2]]);
        i += 3;
    }
}

void SoftwareRasterizer::Triangle(const Vertex& a, const Vertex& b, const Vertex& c) {
    const Vertex* v[3] = {&a, &b, &c};
    if (v[1]->position.y < v[0]->position.y) std::swap(v[0], v[1]);
    if (v[2]->position.y < v[1]->position.y) std::swap(v[1], v[2]);
    if (v[1]->position.y < v[0]->position.y) std::swap(v[0], v[1]);
    const float x0 = v[0]->position.x, y0 = v[0]->position.y;
    const float x1 = v[1]->position.x, y1 = v[1]->position.y;
    const float x2 = v[2]->position.x, y2 = v[2]->position.y;
    const float area = (x1 - x0) * (y2 - y0) - (x2 - x0) * (y1 - y0);
    if (!(std::abs(area) >= 1e-6f)) return; // also when not a number
    if (a.color.a == 0 && b.color.a == 0 && c.color.a == 0) return;

    const int yStart = std::max(m_clipY0, FirstCentre(y0));
    const int yEnd = std::min(m_clipY1, FirstCentre(y2));
    if (yStart >= yEnd) return;

    const Rgba8& c0 = v[0]->color;
    const Rgba8& c1 = v[1]->color;
    const Rgba8& c2 = v[2]->color;
    const bool sameRgb =
        c0.r == c1.r && c0.r == c2.r && c0.g == c1.g && c0.g == c2.g && c0.b == c1.b && c0.b == c2.b;
    const bool uniform = sameRgb && c0.a == c1.a && c0.a == c2.a;
    // Colour as a plane over the triangle: value at v0 plus gradients along x and y.
    // The tessellator's triangles vary in alpha only (edge fringes), the common case here.
    const int channels = uniform ? 0 : (sameRgb ? 1 : 4);
    float grad[4][2] = {};
    float base[4] = {static_cast<float>(c0.a), static_cast<float>(c0.r), static_cast<float>(c0.g),
                     static_cast<float>(c0.b)};
    const float d1[4] = {static_cast<float>(c1.a) - base[0], static_cast<float>(c1.r) - base[1],
                         static_cast<float>(c1.g) - base[2], static_cast<float>(c1.b) - base[3]};
    const float d2[4] = {static_cast<float>(c2.a) - base[0], static_cast<float>(c2.r) - base[1],
                         static_cast<float>(c2.g) - base[2], static_cast<float>(c2.b) - base[3]};
    for (int k = 0; k < channels; ++k) {
        grad[k][0] = (d1[k] * (y2 - y0) - d2[k] * (y1 - y0)) / area;
        grad[k][1] = (d2[k] * (x1 - x0) - d1[k] * (x2 - x0)) / area;
    }
    const Source rgb(c0.r, c0.g, c0.b);

    const float longSlope = (x2 - x0) / (y2 - y0);
    const float upperSlope = y1 > y0 ? (x1 - x0) / (y1 - y0) : 0;
    const float lowerSlope = y2 > y1 ? (x2 - x1) / (y2 - y1) : 0;
    for (int y = yStart; y < yEnd; ++y) {
        const float yc = static_cast<float>(y) + 0.5f;
        const float xa = x0 + (yc - y0) * longSlope;
        const float xb = yc < y1 ? x0 + (yc - y0) * upperSlope : x1 + (yc - y1) * lowerSlope;
        const int xs = std::max(m_clipX0, FirstCentre(std::min(xa, xb)));
        const int xe = std::min(m_clipX1, FirstCentre(std::max(xa, xb)));
        if (xs >= xe) continue;
        uint32_t* row = m_pixels + static_cast<ptrdiff_t>(y) * m_pitch;
        if (channels == 0) {
            Span(row, xs, xe, c0);
            continue;
        }
        const float fx = static_cast<float>(xs) + 0.5f - x0, fy = yc - y0;
        float ch[4];
        for (int k = 0; k < 4; ++k)
            ch[k] = base[k] + grad[k][0] * fx + grad[k][1] * fy;
        if (channels == 1) {
            float alpha = ch[0];
            for (int x = xs; x < xe; ++x, alpha += grad[0][0]) {
                const uint32_t a8 = static_cast<uint32_t>(ToByte(alpha));
                if (a8) row[x] = Blend(row[x], rgb, a8);
            }
            continue;
        }
        for (int x = xs; x < xe; ++x) {
            const int alpha = ToByte(ch[0]);
            if (alpha > 0) row[x] = Blend(row[x], ToByte(ch[1]), ToByte(ch[2]), ToByte(ch[3]), alpha);
            for (int k = 0; k < 4; ++k)
                ch[k] += grad[k][0];
        }
    }
}

void SoftwareRasterizer::Span(uint32_t* row, int xs, int xe, Rgba8 color) {
    if (color.a == 255) {
        std::fill(row + xs, row + xe,
                  0xff000000u | (static_cast<uint32_t>(color.r) << 16) |
                      (static_cast<uint32_t>(color.g) << 8) | color.b);
        return;
    }
    const Source src(color.r, color.g, color.b);
    for (int x = xs; x < xe; ++x)
        row[x] = Blend(row[x], src, color.a);
}

template <class SpanFn> void SoftwareRasterizer::ConvexSpans(const PointF* p, int n, SpanFn&& span) {
    int top = 0;
    float minY = p[0].y, maxY = p[0].y;
    for (int i = 1; i < n; ++i) {
        if (p[i].y < minY) minY = p[i].y, top = i;
        maxY = std::max(maxY, p[i].y);
    }
    const int yStart = std::max(m_clipY0, FirstCentre(minY));
    const int yEnd = std::min(m_clipY1, FirstCentre(maxY));
    // Two walkers go down from the top vertex, one each way round; each row's span lies
    // between them. Each walker keeps its edge's slope, so a row costs no division.
    struct Walker {
        int at, next, step;
        float slope = 0;
    };
    Walker w[2] = {{top, (top + 1) % n, 1}, {top, (top + n - 1) % n, n - 1}};
    auto aim = [&](Walker& k) {
        const float dy = p[k.next].y - p[k.at].y;
        k.slope = dy > 1e-6f ? (p[k.next].x - p[k.at].x) / dy : 0;
    };
    aim(w[0]);
    aim(w[1]);
    for (int y = yStart; y < yEnd; ++y) {
        const float yc = static_cast<float>(y) + 0.5f;
        float x[2];
        for (int k = 0; k < 2; ++k) x[k] = EdgeX(w[k], p, n, yc, aim);
        const int xs = std::max(m_clipX0, FirstCentre(std::min(x[0], x[1])));
        const int xe = std::min(m_clipX1, FirstCentre(std::max(x[0], x[1])));
        if (xs < xe) span(m_pixels + static_cast<ptrdiff_t>(y) * m_pitch, xs, xe, yc);
    }
}

void SoftwareRasterizer::FillConvex(std::span<const PointF> p, Rgba8 color) {
    if (p.size() < 3 || color.a == 0) return;
    ConvexSpans(p.data(), static_cast<int>(p.size()),
                [&](uint32_t* row, int xs, int xe, float) { Span(row, xs, xe, color); });
}

void SoftwareRasterizer::FillConvexSmooth(std::span<const PointF> points, Rgba8 color, float band) {
    const int n = static_cast<int>(points.size());
    if (n < 3 || color.a == 0) return;
    if (!(band > 1e-3f)) {
        FillConvex(points, color);
        return;
    }
    const PointF* p = points.data();
    int top = 0;
    float minY = p[0].y, maxY = p[0].y;
    for (int i = 1; i < n; ++i) {
        if (p[i].y < minY) minY = p[i].y, top = i;
        maxY = std::max(maxY, p[i].y);
    }
    if (!(maxY - minY > 1e-6f)) return; // flat, or not a number
    const int yStart = std::max(m_clipY0, FirstCentre(minY));
    const int yEnd = std::min(m_clipY1, FirstCentre(maxY));
    const float perBand = 1.0f / band;
    // Walkers as in ConvexSpans. Each also keeps how fast coverage grows per pixel away
    // from its edge along a row (cos of the edge's angle to the vertical, per band) and
    // how far into the row that growth reaches full coverage.
    struct Walker {
        int at, next, step;
        float slope = 0, grow = 0, reach = 0;
    };
    Walker w[2] = {{top, (top + 1) % n, 1}, {top, (top + n - 1) % n, n - 1}};
    auto aim = [&](Walker& k) {
        const float dy = p[k.next].y - p[k.at].y;
        k.slope = dy > 1e-6f ? (p[k.next].x - p[k.at].x) / dy : 0;
        const float secant = std::sqrt(1.0f + k.slope * k.slope);
        k.grow = perBand / secant;
        k.reach = band * secant;
    };
    aim(w[0]);
    aim(w[1]);
    const float full = static_cast<float>(color.a);
    const Source rgb(color.r, color.g, color.b);
    // Blends pixels [from, to) whose coverage starts at `cover` and changes by `step` per pixel, capped by
    // `cap`.
    // No branch per pixel: a coverage of nothing blends to the pixel as it was.
    auto faded = [&](uint32_t* row, int from, int to, float cover, float step, float cap) {
        for (int x = from; x < to; ++x, cover += step) {
            const float c = std::max(0.0f, std::min(cover, cap));
            row[x] = Blend(row[x], rgb, static_cast<uint32_t>(static_cast<int>(c * full + 0.5f)));
        }
    };
    const uint32_t opaque = 0xff000000u | (static_cast<uint32_t>(color.r) << 16) |
                            (static_cast<uint32_t>(color.g) << 8) | color.b;
    for (int y = yStart; y < yEnd; ++y) {
        const float yc = static_cast<float>(y) + 0.5f;
        float x[2];
        for (int k = 0; k < 2; ++k) x[k] = EdgeX(w[k], p, n, yc, aim);
        const int l = x[0] <= x[1] ? 0 : 1;
        const Walker &wl = w[l], &wr = w[1 - l];
        const float xl = x[l], xr = x[1 - l];
        const int xs = std::max(m_clipX0, FirstCentre(xl)), xe = std::min(m_clipX1, FirstCentre(xr));
        if (xs >= xe) continue;
        uint32_t* row = m_pixels + static_cast<ptrdiff_t>(y) * m_pitch;
        // Horizontal edges have no walker: the top and bottom rows fade by their distance to them.
        const float rows = std::min(std::min(yc - minY, maxY - yc) * perBand, 1.0f);
        const float firstCentre = static_cast<float>(xs) + 0.5f;
        if (rows < 1 || xr - xl < wl.reach + wr.reach) { // no solid run: every pixel is faded by both sides
            float fromLeft = (firstCentre - xl) * wl.grow, fromRight = (xr - firstCentre) * wr.grow;
            for (int px = xs; px < xe; ++px, fromLeft += wl.grow, fromRight -= wr.grow) {
                const float c = std::max(0.0f, std::min(std::min(fromLeft, fromRight), rows));
                row[px] = Blend(row[px], rgb, static_cast<uint32_t>(static_cast<int>(c * full + 0.5f)));
            }
            continue;
        }
        // Faded in from the left edge, solid, faded out to the right edge.
        const int solidStart = std::clamp(FirstCentre(xl + wl.reach), xs, xe);
        const int solidEnd = std::clamp(FirstCentre(xr - wr.reach), solidStart, xe);
        faded(row, xs, solidStart, (firstCentre - xl) * wl.grow, wl.grow, 1.0f);
        if (color.a == 255)
            for (int px = solidStart; px < solidEnd; ++px)
                row[px] = opaque;
        else
            Span(row, solidStart, solidEnd, color);
        const float endCentre = static_cast<float>(solidEnd) + 0.5f;
        faded(row, solidEnd, xe, (xr - endCentre) * wr.grow, -wr.grow, 1.0f);
    }
}

bool SoftwareRasterizer::Quad(const Vertex& a, const Vertex& b, const Vertex& c,
                              const Vertex& d) {
    const Rgba8& ca = a.color;
    for (const Vertex* v : {&b, &c, &d})
        if (v->color.r != ca.r || v->color.g != ca.g || v->color.b != ca.b) return false;
    const PointF p[4] = {a.position, b.position, c.position, d.position};
    float sign = 0;
    for (int i = 0; i < 4; ++i) {
        const PointF &p0 = p[i], &p1 = p[(i + 1) % 4], &p2 = p[(i + 2) % 4];
        const float turn = (p1.x - p0.x) * (p2.y - p1.y) - (p1.y - p0.y) * (p2.x - p1.x);
        if (std::abs(turn) < 1e-6f) continue;
        if (sign == 0) sign = turn;
        if ((turn > 0) != (sign > 0)) return false; // not convex: two triangles after all
    }
    if (sign == 0) return true; // no area
    const Source rgb(ca.r, ca.g, ca.b);
    if (ca.a == b.color.a && ca.a == c.color.a && ca.a == d.color.a) {
        if (ca.a == 0) return true;
        ConvexSpans(p, 4, [&](uint32_t* row, int xs, int xe, float) { Span(row, xs, xe, ca); });
        return true;
    }
    // Alpha as the plane through a, b and c (the fourth corner lies on it, or nearly, for the
    // tessellator's bands); a, c and d when a, b and c are in a line.
    const Vertex* q[3] = {&a, &b, &c};
    float area = (b.position.x - a.position.x) * (c.position.y - a.position.y) -
                 (c.position.x - a.position.x) * (b.position.y - a.position.y);
    if (std::abs(area) < 1e-6f) {
        q[1] = &c;
        q[2] = &d;
        area = (c.position.x - a.position.x) * (d.position.y - a.position.y) -
               (d.position.x - a.position.x) * (c.position.y - a.position.y);
    }
    const float x0 = q[0]->position.x, y0 = q[0]->position.y;
    const float e1x = q[1]->position.x - x0, e1y = q[1]->position.y - y0;
    const float e2x = q[2]->position.x - x0, e2y = q[2]->position.y - y0;
    const float a1 = static_cast<float>(q[1]->color.a) - q[0]->color.a;
    const float a2 = static_cast<float>(q[2]->color.a) - q[0]->color.a;
    const float gx = (a1 * e2y - a2 * e1y) / area, gy = (a2 * e1x - a1 * e2x) / area;
    const float a0 = q[0]->color.a;
    ConvexSpans(p, 4, [&](uint32_t* row, int xs, int xe, float yc) {
        float alpha = a0 + gx * (static_cast<float>(xs) + 0.5f - x0) + gy * (yc - y0);
        for (int x = xs; x < xe; ++x, alpha += gx) {
            const uint32_t a8 = static_cast<uint32_t>(ToByte(alpha));
            if (a8) row[x] = Blend(row[x], rgb, a8);
        }
    });
    return true;
}

void SoftwareRasterizer::DrawMask(const uint8_t* mask, int width, int height, int pitch, Rgba8 color,
                                  float anchorX, float anchorY, float pivotX, float pivotY, float scale,
                                  float rotation) {
    if (!mask || width <= 0 || height <= 0 || color.a == 0 || scale <= 0) return;
    const uint32_t tint = color.a;
    const Source src(color.r, color.g, color.b);
    if (std::abs(rotation) < 1e-4f && std::abs(scale - 1.0f) < 1e-3f) {
        // Whole-pixel placement: each mask pixel covers one screen pixel.
        const int left = static_cast<int>(std::lround(anchorX - pivotX));
        const int top = static_cast<int>(std::lround(anchorY - pivotY));
        const int xs = std::max(m_clipX0, left), xe = std::min(m_clipX1, left + width);
        const int ys = std::max(m_clipY0, top), ye = std::min(m_clipY1, top + height);
        for (int y = ys; y < ye; ++y) {
            uint32_t* row = m_pixels + static_cast<ptrdiff_t>(y) * m_pitch;
            const uint8_t* line = mask + static_cast<ptrdiff_t>(y - top) * pitch - left;
            auto put = [&](int x) {
                const uint32_t coverage = line[x];
                if (coverage != 0)
                    row[x] = Blend(row[x], src, tint == 255 ? coverage : (coverage * tint + 127) / 255);
            };
            // Most of a label's box lies between its letters: empty runs are skipped eight at a time.
            int x = xs;
            for (; x + 8 <= xe; x += 8) {
                uint64_t eight;
                std::memcpy(&eight, line + x, sizeof eight);
                if (eight == 0) continue;
                for (int i = x; i < x + 8; ++i)
                    put(i);
            }
            for (; x < xe; ++x)
                put(x);
        }
        return;
    }
    const float inv = 1.0f / scale;
    // Coverage between mask pixels (u, v continuous, pixel centres at whole numbers); outside is empty.
    auto sample = [&](float u, float v) -> uint32_t {
        const float fu0 = std::floor(u), fv0 = std::floor(v);
        const int iu = static_cast<int>(fu0), iv = static_cast<int>(fv0);
        const float fu = u - fu0, fv = v - fv0;
        auto at = [&](int x, int y) -> float {
            return (x < 0 || y < 0 || x >= width || y >= height)
                       ? 0.0f
                       : mask[static_cast<ptrdiff_t>(y) * pitch + x];
        };
        const float topRow = at(iu, iv) + (at(iu + 1, iv) - at(iu, iv)) * fu;
        const float bottomRow = at(iu, iv + 1) + (at(iu + 1, iv + 1) - at(iu, iv + 1)) * fu;
        return static_cast<uint32_t>(ToByte(topRow + (bottomRow - topRow) * fv));
    };
    auto put = [&](uint32_t& pixel, uint32_t coverage) {
        if (coverage) pixel = Blend(pixel, src, (coverage * tint + 127) / 255);
    };
    if (std::abs(rotation) < 1e-4f) {
        // Scaled only: step through the mask row by row.
        const float left = anchorX - pivotX, top = anchorY - pivotY;
        const int xs = std::max(m_clipX0, static_cast<int>(std::floor(left))),
                  xe = std::min(m_clipX1, static_cast<int>(std::ceil(left + width * scale)));
        const int ys = std::max(m_clipY0, static_cast<int>(std::floor(top))),
                  ye = std::min(m_clipY1, static_cast<int>(std::ceil(top + height * scale)));
        for (int y = ys; y < ye; ++y) {
            uint32_t* row = m_pixels + static_cast<ptrdiff_t>(y) * m_pitch;
            const float v = (static_cast<float>(y) + 0.5f - top) * inv - 0.5f;
            float u = (static_cast<float>(xs) + 0.5f - left) * inv - 0.5f;
            for (int x = xs; x < xe; ++x, u += inv)
                put(row[x], sample(u, v));
        }
        return;
    }
    // Turned: map each screen pixel of the turned box back into the mask.
    const float cs = std::cos(rotation), sn = std::sin(rotation);
    auto toScreen = [&](float u, float v) {
        const float px = u * scale - pivotX, py = v * scale - pivotY;
        return PointF{anchorX + px * cs - py * sn, anchorY + px * sn + py * cs};
    };
    const PointF corners[4] = {toScreen(0, 0), toScreen(static_cast<float>(width), 0),
                                   toScreen(0, static_cast<float>(height)),
                                   toScreen(static_cast<float>(width), static_cast<float>(height))};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const PointF& p : corners) {
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    const int xs = std::max(m_clipX0, static_cast<int>(std::floor(minX))),
              xe = std::min(m_clipX1, static_cast<int>(std::ceil(maxX)));
    const int ys = std::max(m_clipY0, static_cast<int>(std::floor(minY))),
              ye = std::min(m_clipY1, static_cast<int>(std::ceil(maxY)));
    for (int y = ys; y < ye; ++y) {
        uint32_t* row = m_pixels + static_cast<ptrdiff_t>(y) * m_pitch;
        for (int x = xs; x < xe; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - anchorX,
                        dy = static_cast<float>(y) + 0.5f - anchorY;
            // Undo the rotation, then the scale: mask coordinates of the pixel centre.
            const float u = ((dx * cs + dy * sn) + pivotX) * inv - 0.5f;
            const float v = ((-dx * sn + dy * cs) + pivotY) * inv - 0.5f;
            if (u < -1 || v < -1 || u > static_cast<float>(width) || v > static_cast<float>(height)) continue;
            put(row[x], sample(u, v));
        }
    }
}

void SoftwareRasterizer::Composite(const PictureView& picture, int left, int top, int quarters) {
    // Premultiplied over: the source plus what it lets through of the target.
    auto over = [](uint32_t& pixel, uint32_t s) {
        const uint32_t a = s >> 24;
        if (a == 0) return;
        if (a == 255) {
            pixel = s;
            return;
        }
        const uint32_t d = pixel, ia = 255 - a;
        uint32_t rb = (d & 0x00ff00ffu) * ia, ag = ((d >> 8) & 0x00ff00ffu) * ia;
        rb = ((rb + 0x00800080u + ((rb >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
        ag = (ag + 0x00800080u + ((ag >> 8) & 0x00ff00ffu)) & 0xff00ff00u;
        pixel = (ag | rb) + s;
    };
    quarters &= 3;
    const int w = picture.width, h = picture.height, pitch = picture.pitch;
    const bool sideways = quarters % 2 == 1;
    const int tw = sideways ? h : w, th = sideways ? w : h; // the turned picture's size
    const int xs = std::max(m_clipX0, left), xe = std::min(m_clipX1, left + tw);
    const int ys = std::max(m_clipY0, top), ye = std::min(m_clipY1, top + th);
    if (xs >= xe || ys >= ye) return;
    // The source pixel of turned pixel (i, j) is start + i * di + j * dj; each turned row
    // is a source row or column, whose run says where it shows.
    ptrdiff_t start = 0, di = 1, dj = pitch;
    if (quarters == 1) start = static_cast<ptrdiff_t>(h - 1) * pitch, di = -pitch, dj = 1;
    if (quarters == 2) start = static_cast<ptrdiff_t>(h - 1) * pitch + w - 1, di = -1, dj = -pitch;
    if (quarters == 3) start = w - 1, di = pitch, dj = -1;
    for (int y = ys; y < ye; ++y) {
        uint32_t* row = m_pixels + static_cast<ptrdiff_t>(y) * m_pitch;
        const int j = y - top;
        int begin = 0, end = tw, solidBegin = 0, solidEnd = 0;
        const RowRun* run = nullptr;
        bool reversed = false;
        switch (quarters) {
        case 0: run = picture.rows ? &picture.rows[j] : nullptr; break;
        case 1: run = picture.columns ? &picture.columns[j] : nullptr, reversed = true; break;
        case 2: run = picture.rows ? &picture.rows[h - 1 - j] : nullptr, reversed = true; break;
        default: run = picture.columns ? &picture.columns[w - 1 - j] : nullptr; break;
        }
        if (run) {
            begin = reversed ? tw - run->end : run->begin;
            end = reversed ? tw - run->begin : run->end;
            solidBegin = reversed ? tw - run->solidEnd : run->solidBegin;
            solidEnd = reversed ? tw - run->solidBegin : run->solidEnd;
        }
        begin = std::max(begin, xs - left), end = std::min(end, xe - left);
        if (begin >= end) continue;
        solidBegin = std::clamp(solidBegin, begin, end), solidEnd = std::clamp(solidEnd, solidBegin, end);
        uint32_t* out = row + left;
        if (quarters == 0) {
            // Upright: the opaque run is one copy.
            const uint32_t* line = picture.pixels + static_cast<ptrdiff_t>(j) * pitch;
            for (int i = begin; i < solidBegin; ++i) over(out[i], line[i]);
            if (solidEnd > solidBegin)
                std::memcpy(out + solidBegin, line + solidBegin,
                            static_cast<size_t>(solidEnd - solidBegin) * sizeof(uint32_t));
            for (int i = solidEnd; i < end; ++i) over(out[i], line[i]);
            continue;
        }
        const uint32_t* source = picture.pixels + start + j * dj + begin * di;
        int i = begin;
        for (; i < solidBegin; ++i, source += di) over(out[i], *source);
        for (; i < solidEnd; ++i, source += di) out[i] = *source;
        for (; i < end; ++i, source += di) over(out[i], *source);
    }
}

} // namespace platform
