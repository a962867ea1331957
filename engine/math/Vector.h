// Small value types of the engine: 2D and 3D vectors, colours, rectangles and
// axis-aligned boxes, all in single precision as the scene uses them.
#pragma once

#include <algorithm>
#include <cmath>

namespace engine {

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    // Exact comparison without a tolerance: values that differ only by rounding are unequal, and a
    // NaN component is unequal even to itself.
    constexpr bool operator==(const Vec2&) const = default;
    float Length() const { return std::sqrt(x * x + y * y); }
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vec3& operator+=(Vec3 o) { return *this = *this + o; }
    Vec3& operator-=(Vec3 o) { return *this = *this - o; }
    constexpr bool operator==(const Vec3&) const = default;
    // Saves the square root where only the order of lengths matters: (3, 4, 0) gives 25 here and 5
    // from Magnitude.
    constexpr float SqrMagnitude() const { return x * x + y * y + z * z; }
    float Magnitude() const { return std::sqrt(SqrMagnitude()); }
    static constexpr float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // The order of the arguments matters: x cross y is +z, and swapping them flips the sign.
    // Quaternion's vector rotation relies on this order.
    static constexpr Vec3 Cross(Vec3 a, Vec3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static float Distance(Vec3 a, Vec3 b) { return (a - b).Magnitude(); }
    static constexpr Vec3 Scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    // Taken per component, so the result may be neither input: (1, 5, 0) and (2, 3, 0) give (1, 3,
    // 0). Bounds::Encapsulate builds its corners this way.
    static constexpr Vec3 Min(Vec3 a, Vec3 b) { return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)}; }
    static constexpr Vec3 Max(Vec3 a, Vec3 b) { return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)}; }
};

struct Color {
    // The default is opaque white, the neutral value of the product below; a transparent start
    // needs Clear().
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr bool operator==(const Color&) const = default;
    constexpr Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
    // Alpha multiplies like the other channels: two half-transparent colours give 0.25.
    constexpr Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
    // From 0xRRGGBB.
    static constexpr Color Hex(unsigned rgb, float alpha = 1) {
        // Each byte is shifted down, masked and scaled to 0..1: 0xFF8000 gives 1, about 0.502 and
        // 0. Bits above the lowest 24 are dropped, so alpha comes only from the argument.
        return {((rgb >> 16) & 0xff) / 255.0f, ((rgb >> 8) & 0xff) / 255.0f, (rgb & 0xff) / 255.0f, alpha};
    }
};

// A rectangle in pixels or canvas units: position of its lower-left corner and its size.
struct Rect {
    // Sizes are expected to be non-negative: with a negative width or height Contains is false for
    // every point.
    float x = 0, y = 0, width = 0, height = 0;
    constexpr bool operator==(const Rect&) const = default;
    constexpr float XMax() const { return x + width; }
    constexpr float YMax() const { return y + height; }
    // All four edges count as inside, so a point on the shared edge of two adjoining rectangles is
    // in both.
    constexpr bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
    constexpr Vec2 Center() const { return {x + width / 2, y + height / 2}; }
};

// An axis-aligned box: centre and half-extents.
struct Bounds {
    // A default box is a single point at the origin, not an empty box. Encapsulate would include
    // that point, so a union has to start from a real member.
    Vec3 center;
    Vec3 extents;
    constexpr Vec3 Min() const { return center - extents; }
    constexpr Vec3 Max() const { return center + extents; }
    constexpr Vec3 Size() const { return extents * 2; }
    void Encapsulate(const Bounds& o) {
        // Both corners are worked out before either field is written, because Min() and Max() read
        // the fields. On one axis, centre 0 and centre 4 with half-extents 1 span -1 to 5, giving
        // centre 2 and half-extent 3.
        Vec3 lo = Vec3::Min(Min(), o.Min()), hi = Vec3::Max(Max(), o.Max());
        center = (lo + hi) * 0.5f;
        extents = (hi - lo) * 0.5f;
    }
    constexpr bool Contains(Vec3 p) const {
        Vec3 lo = Min(), hi = Max();
        return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
    }
    constexpr bool Intersects(const Bounds& o) const {
        Vec3 a0 = Min(), a1 = Max(), b0 = o.Min(), b1 = o.Max();
        // The boxes overlap only if their ranges meet on all three axes; touching faces count as
        // overlap.
        return a0.x <= b1.x && a1.x >= b0.x && a0.y <= b1.y && a1.y >= b0.y && a0.z <= b1.z && a1.z >= b0.z;
    }
};

// NaN fails both comparisons and comes back unchanged.
constexpr float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
// t is not clamped: from 0 to 10, a t of 1.5 gives 15.
constexpr float Lerp(float a, float b, float t) { return a + (b - a) * t; }

} // namespace engine
