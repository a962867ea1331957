#include "platform/render/ShapeTessellator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform {

using engine::Color;
using engine::Vec2;

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kFringe = 0.5f;   // half the width of the band over which edges fade out, pixels
constexpr float kMaxMiter = 2.0f; // longer miters are clamped and the joint gets a round dab

Rgba8 ToRgba8(Color c) {
    auto channel = [](float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)};
}

Rgba8 Transparent(Rgba8 c) {
    return {c.r, c.g, c.b, 0};
}

bool Visible(Color c) {
    return c.a > 0.002f;
}

float Cross(Vec2 a, Vec2 b) {
    return a.x * b.y - a.y * b.x;
}
float Dot(Vec2 a, Vec2 b) {
    return a.x * b.x + a.y * b.y;
}

Vec2 Normalized(Vec2 v) {
    float len = v.Length();
    return len > 1e-6f ? v / len : Vec2{0, 0};
}

// Points inside the triangle (a, b, c) of the given winding, edges excluded.
bool StrictlyInside(Vec2 p, Vec2 a, Vec2 b, Vec2 c, float orientation) {
    const float e = 1e-6f;
    return Cross(b - a, p - a) * orientation > e && Cross(c - b, p - b) * orientation > e &&
           Cross(a - c, p - c) * orientation > e;
}

} // namespace

int ShapeTessellator::CircleSegments(float radius) {
    constexpr float kError = 0.3f;
    if (radius <= kError) return 8;
    int n = static_cast<int>(std::ceil(kPi / std::acos(1.0f - kError / radius)));
    return std::clamp(n, 8, 160);
}

int ShapeTessellator::AddVertex(Vec2 p, Rgba8 c) {
    m_vertices.push_back(Vertex{{p.x, p.y}, c});
    return static_cast<int>(m_vertices.size()) - 1;
}

void ShapeTessellator::CloseTriangles() {
    if (m_indices.size() == m_opIndexStart) return;
    m_ops.push_back(
        {false, static_cast<int>(m_opIndexStart), static_cast<int>(m_indices.size() - m_opIndexStart), {}});
    m_opIndexStart = m_indices.size();
}

void ShapeTessellator::Clean(std::vector<Vec2>& ring, bool closed) {
    constexpr float kSame = 1e-4f;
    size_t out = 0;
    for (size_t i = 0; i < ring.size(); ++i) {
        if (out > 0 && std::abs(ring[i].x - ring[out - 1].x) < kSame &&
            std::abs(ring[i].y - ring[out - 1].y) < kSame)
            continue;
        ring[out++] = ring[i];
    }
    ring.resize(out);
    if (closed && ring.size() > 1 && std::abs(ring.front().x - ring.back().x) < kSame &&
        std::abs(ring.front().y - ring.back().y) < kSame)
        ring.pop_back();
}

float ShapeTessellator::ComputeNormals(std::span<const Vec2> ring, bool closed, std::vector<Vec2>& normals,
                                       std::vector<float>& miters) {
    const size_t n = ring.size();
    float orientation = 1;
    if (closed) {
        float area = 0;
        for (size_t i = 0; i < n; ++i)
            area += Cross(ring[i], ring[(i + 1) % n]);
        orientation = area >= 0 ? 1.0f : -1.0f;
    }
    // Outward normal of the edge a→b: with y down, (dy, -dx) points out of a clockwise ring.
    auto edgeNormal = [&](Vec2 a, Vec2 b) {
        Vec2 d = Normalized(b - a);
        return Vec2{d.y, -d.x} * orientation;
    };
    normals.resize(n);
    miters.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const bool first = i == 0, last = i + 1 == n;
        if (!closed && (first || last)) {
            normals[i] = first ? edgeNormal(ring[0], ring[1]) : edgeNormal(ring[n - 2], ring[n - 1]);
            miters[i] = 1;
            continue;
        }
        Vec2 n0 = edgeNormal(ring[first ? n - 1 : i - 1], ring[i]);
        Vec2 n1 = edgeNormal(ring[i], ring[last ? 0 : i + 1]);
        Vec2 mid = (n0 + n1) * 0.5f;
        float d2 = Dot(mid, mid);
        if (d2 < 1e-6f) { // the line turns back on itself
            normals[i] = n0;
            miters[i] = 1e6f;
            continue;
        }
        Vec2 miter = mid / d2; // along the bisector, 1 / cos(half the turn) long
        float length = miter.Length();
        miters[i] = length;
        normals[i] = length > kMaxMiter ? miter * (kMaxMiter / length) : miter;
    }
    return orientation;
}

bool ShapeTessellator::Triangulate() {
    const int n = static_cast<int>(m_ring.size());
    m_triangles.clear();
    m_earList.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        m_earList[i] = i;
    const float o = m_orientation;
    size_t i = 0;
    int sinceLastEar = 0;
    while (m_earList.size() > 3) {
        const size_t count = m_earList.size();
        if (sinceLastEar > static_cast<int>(count)) return false; // self-intersecting or degenerate
        const int ia = m_earList[(i + count - 1) % count], ib = m_earList[i % count],
                  ic = m_earList[(i + 1) % count];
        const Vec2 a = m_ring[ia], b = m_ring[ib], c = m_ring[ic];
        bool ear = Cross(b - a, c - b) * o > 0;
        for (size_t k = 0; ear && k < count; ++k) {
            int ip = m_earList[k];
            if (ip != ia && ip != ib && ip != ic && StrictlyInside(m_ring[ip], a, b, c, o)) ear = false;
        }
        if (ear) {
            m_triangles.insert(m_triangles.end(), {ia, ib, ic});
            m_earList.erase(m_earList.begin() + static_cast<std::ptrdiff_t>(i % count));
            sinceLastEar = 0;
            if (i >= m_earList.size()) i = 0;
        } else {
            i = (i + 1) % count;
            ++sinceLastEar;
        }
    }
    m_triangles.insert(m_triangles.end(), {m_earList[0], m_earList[1], m_earList[2]});
    return true;
}

void ShapeTessellator::FillRing(std::span<const Vec2> ring, std::span<const Vec2> normals, Rgba8 color,
                                bool convex, float extent) {
    const int n = static_cast<int>(ring.size());
    if (n < 3) return;
    // A small shape keeps a band narrower than itself, or its inner ring would turn inside out.
    const float fringe = std::min(kFringe, extent / 2);
    if (convex && m_convexFills) { // the outer ring, faded by the rasterizer
        CloseTriangles();
        m_ops.push_back({true, static_cast<int>(m_convexPoints.size()), n, color, 2 * fringe});
        for (int i = 0; i < n; ++i) {
            const Vec2 p = ring[i] + normals[i] * fringe;
            m_convexPoints.push_back({p.x, p.y});
        }
        return;
    }
    // Inner ring carries the colour, the outer one (a pixel further out) is transparent.
    const int base = static_cast<int>(m_vertices.size());
    for (int i = 0; i < n; ++i) {
        AddVertex(ring[i] - normals[i] * fringe, color);
        AddVertex(ring[i] + normals[i] * fringe, Transparent(color));
    }
    auto inner = [&](int i) { return base + 2 * i; };
    auto outer = [&](int i) { return base + 2 * i + 1; };
    if (convex) {
        for (int i = 1; i + 1 < n; ++i)
            m_indices.insert(m_indices.end(), {inner(0), inner(i), inner(i + 1)});
    } else {
        for (int t : m_triangles)
            m_indices.push_back(inner(t));
    }
    for (int i = 0; i < n; ++i) {
        int j = (i + 1) % n;
        m_indices.insert(m_indices.end(), {inner(i), inner(j), outer(j), inner(i), outer(j), outer(i)});
    }
}

void ShapeTessellator::StrokeRing(Rgba8 color, float width, bool closed) {
    const int n = static_cast<int>(m_ring.size());
    if (n < 2) return;
    const float half = std::max(width, 0.0f) / 2, fringe = kFringe;
    // Four vertices across the line at each point: fringe, edge, edge, fringe. A line
    // thinner than its fringes has no solid core and is fainter by as much as it is thinner.
    const float outer = half + fringe, core = std::max(half - fringe, 0.0f);
    if (half < fringe) color.a = static_cast<uint8_t>(color.a * (2 * half / (half + fringe)) + 0.5f);
    const Rgba8 clear = Transparent(color);
    auto addColumn = [&](Vec2 p, Vec2 normal, Vec2 shift, Rgba8 c, Rgba8 edge) {
        int first = AddVertex(p + shift + normal * outer, edge);
        AddVertex(p + shift + normal * core, c);
        AddVertex(p + shift - normal * core, c);
        AddVertex(p + shift - normal * outer, edge);
        return first;
    };
    auto joinColumns = [&](int a, int b) {
        for (int k = 0; k < 3; ++k)
            m_indices.insert(m_indices.end(), {a + k, b + k, b + k + 1, a + k, b + k + 1, a + k + 1});
    };
    // A sharp joint of a thick line is round: both segments end square at the point,
    // each with its own normal, and a disc fills the corner between them.
    auto sharp = [&](int i) {
        return width > 2 && (closed || (i > 0 && i + 1 < n)) && m_miter[i] > kMaxMiter;
    };
    auto sideOf = [&](Vec2 a, Vec2 b) {
        Vec2 d = Normalized(b - a);
        return Vec2{d.y, -d.x} * m_orientation;
    };
    m_columnIn.resize(static_cast<size_t>(n));
    m_columnOut.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const Vec2 p = m_ring[i];
        if (sharp(i)) {
            m_columnIn[i] = addColumn(p, sideOf(m_ring[(i + n - 1) % n], p), {0, 0}, color, clear);
            m_columnOut[i] = addColumn(p, sideOf(p, m_ring[(i + 1) % n]), {0, 0}, color, clear);
        } else {
            m_columnIn[i] = m_columnOut[i] = addColumn(p, m_normals[i], {0, 0}, color, clear);
        }
    }
    const int segments = closed ? n : n - 1;
    for (int i = 0; i < segments; ++i)
        joinColumns(m_columnOut[i], m_columnIn[(i + 1) % n]);
    if (!closed) { // ends fade out over the fringe beyond the last points
        Vec2 startDir = Normalized(m_ring[1] - m_ring[0]), endDir = Normalized(m_ring[n - 1] - m_ring[n - 2]);
        int startCap = addColumn(m_ring[0], m_normals[0], startDir * -fringe, clear, clear);
        joinColumns(startCap, m_columnOut[0]);
        int endCap = addColumn(m_ring[n - 1], m_normals[n - 1], endDir * fringe, clear, clear);
        joinColumns(m_columnIn[n - 1], endCap);
    }
    for (int i = 0; i < n; ++i)
        if (sharp(i)) Disc(m_ring[i], half, color);
}

void ShapeTessellator::Disc(Vec2 center, float radius, Rgba8 color) {
    const int n = CircleSegments(radius);
    m_discRing.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(n);
        m_discRing[i] = {center.x + std::cos(a) * radius, center.y + std::sin(a) * radius};
    }
    ComputeNormals(m_discRing, true, m_discNormals, m_discMiter);
    FillRing(m_discRing, m_discNormals, color, true, radius * 2);
}

void ShapeTessellator::FillAndStroke(Color fill, Color stroke, float strokeWidth, bool convex) {
    Clean(m_ring, true);
    if (m_ring.size() < 3) return;
    Vec2 lo = m_ring[0], hi = m_ring[0];
    for (Vec2 p : m_ring) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    const float extent = std::min(hi.x - lo.x, hi.y - lo.y);
    m_orientation = ComputeNormals(m_ring, true, m_normals, m_miter);
    if (m_convexFills && convex && fill.a >= 0.999f && stroke.a >= 0.999f && strokeWidth > 0 &&
        extent > strokeWidth) {
        // An opaque convex shape with an opaque outline, in software: the outline colour
        // filled out to the stroke's outer edge, then the fill up to its inner edge. Two
        // spans a row instead of three bands of quads, and the same picture.
        const float half = strokeWidth / 2;
        m_offsetRing.resize(m_ring.size());
        for (size_t i = 0; i < m_ring.size(); ++i)
            m_offsetRing[i] = m_ring[i] + m_normals[i] * half;
        FillRing(m_offsetRing, m_normals, ToRgba8(stroke), true, extent + strokeWidth);
        for (size_t i = 0; i < m_ring.size(); ++i)
            m_offsetRing[i] = m_ring[i] - m_normals[i] * half;
        FillRing(m_offsetRing, m_normals, ToRgba8(fill), true, extent - strokeWidth);
        return;
    }
    if (Visible(fill)) {
        if (!convex && !Triangulate()) convex = true; // a tangled outline: a fan is the best we can do
        FillRing(m_ring, m_normals, ToRgba8(fill), convex, extent);
    }
    if (Visible(stroke) && strokeWidth > 0) StrokeRing(ToRgba8(stroke), strokeWidth, true);
}

void ShapeTessellator::Rect(Vec2 center, Vec2 size, float radius, float rotation, Color fill, Color stroke,
                            float strokeWidth) {
    const float hw = std::abs(size.x) / 2, hh = std::abs(size.y) / 2;
    if (hw <= 0 || hh <= 0) return;
    const float r = std::clamp(radius, 0.0f, std::min(hw, hh));
    m_ring.clear();
    if (r < 0.5f) {
        m_ring.insert(m_ring.end(), {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}});
    } else {
        // Corner arcs clockwise on screen, starting with the top-left one.
        const int quarter = std::max(2, CircleSegments(r) / 4);
        const Vec2 centres[4] = {{-hw + r, -hh + r}, {hw - r, -hh + r}, {hw - r, hh - r}, {-hw + r, hh - r}};
        for (int corner = 0; corner < 4; ++corner) {
            const float start = kPi + corner * kPi / 2;
            for (int i = 0; i <= quarter; ++i) {
                float a = start + (kPi / 2) * static_cast<float>(i) / static_cast<float>(quarter);
                m_ring.push_back({centres[corner].x + std::cos(a) * r, centres[corner].y + std::sin(a) * r});
            }
        }
    }
    const float c = std::cos(rotation), s = std::sin(rotation);
    for (Vec2& p : m_ring)
        p = {center.x + p.x * c - p.y * s, center.y + p.x * s + p.y * c};
    FillAndStroke(fill, stroke, strokeWidth, true);
}

void ShapeTessellator::Ellipse(Vec2 center, Vec2 size, float rotation, Color fill, Color stroke,
                               float strokeWidth) {
    const float rx = std::abs(size.x) / 2, ry = std::abs(size.y) / 2;
    if (rx <= 0 || ry <= 0) return;
    const int n = CircleSegments(std::max(rx, ry));
    const float c = std::cos(rotation), s = std::sin(rotation);
    if (m_convexFills && !(Visible(stroke) && strokeWidth > 0)) {
        // A plain fill for the software rasterizer: the grown outline straight away, the
        // ellipse with its radii a fringe larger (as close as a pixel's fraction shows),
        // its points turned one step at a time instead of each from a sine and cosine.
        if (!Visible(fill) || !std::isfinite(center.x + center.y + rx + ry + c + s)) return;
        const float fringe = std::min(kFringe, std::min(rx, ry));
        const float gx = rx + fringe, gy = ry + fringe;
        const float step = 2 * kPi / static_cast<float>(n), cs = std::cos(step), sn = std::sin(step);
        CloseTriangles();
        m_ops.push_back({true, static_cast<int>(m_convexPoints.size()), n, ToRgba8(fill), 2 * fringe});
        float u = 1, v = 0; // cos and sin of the point's angle
        for (int i = 0; i < n; ++i) {
            const float px = u * gx, py = v * gy;
            m_convexPoints.push_back({center.x + px * c - py * s, center.y + px * s + py * c});
            const float nu = u * cs - v * sn;
            v = u * sn + v * cs;
            u = nu;
        }
        return;
    }
    m_ring.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(n);
        Vec2 p{std::cos(a) * rx, std::sin(a) * ry};
        m_ring[i] = {center.x + p.x * c - p.y * s, center.y + p.x * s + p.y * c};
    }
    FillAndStroke(fill, stroke, strokeWidth, true);
}

bool ShapeTessellator::AllFinite(std::span<const Vec2> points) {
    for (Vec2 p : points)
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    return true;
}

void ShapeTessellator::Polygon(std::span<const Vec2> points, Color fill, Color stroke, float strokeWidth) {
    if (!AllFinite(points)) return;
    m_ring.assign(points.begin(), points.end());
    Clean(m_ring, true);
    const size_t n = m_ring.size();
    if (n < 3) return;
    // Convex when every turn goes the same way.
    float sign = 0;
    bool convex = true;
    for (size_t i = 0; i < n && convex; ++i) {
        float turn = Cross(m_ring[(i + 1) % n] - m_ring[i], m_ring[(i + 2) % n] - m_ring[(i + 1) % n]);
        if (std::abs(turn) < 1e-6f) continue;
        if (sign == 0) sign = turn;
        convex = (turn > 0) == (sign > 0);
    }
    FillAndStroke(fill, stroke, strokeWidth, convex);
}

void ShapeTessellator::Polyline(std::span<const Vec2> points, Color color, float width, bool closed) {
    if (!Visible(color) || width <= 0 || !AllFinite(points)) return;
    m_ring.assign(points.begin(), points.end());
    Clean(m_ring, closed);
    if (m_ring.size() < 2) return;
    if (closed && m_ring.size() < 3) closed = false;
    if (!closed && m_ring.size() == 2 && m_convexFills) {
        StraightLine(m_ring[0], m_ring[1], ToRgba8(color), width);
        return;
    }
    m_orientation = ComputeNormals(m_ring, closed, m_normals, m_miter);
    StrokeRing(ToRgba8(color), width, closed);
}

void ShapeTessellator::StraightLine(Vec2 a, Vec2 b, Rgba8 color, float width) {
    // As StrokeRing draws it: full colour up to half the width less the fringe, fading to
    // nothing at half the width plus the fringe; a line thinner than its fringes is fainter.
    const float half = std::max(width, 0.0f) / 2;
    if (half < kFringe) color.a = static_cast<uint8_t>(color.a * (2 * half / (half + kFringe)) + 0.5f);
    const float outer = half + kFringe, band = std::min(2 * kFringe, outer);
    const Vec2 d = Normalized(b - a), side{-d.y * outer, d.x * outer}, along = d * (band / 2);
    const Vec2 corners[4] = {a - along + side, b + along + side, b + along - side, a - along - side};
    CloseTriangles();
    m_ops.push_back({true, static_cast<int>(m_convexPoints.size()), 4, color, band});
    for (const Vec2& p : corners)
        m_convexPoints.push_back({p.x, p.y});
}

} // namespace platform
