// Drawing in a local 2D frame: art draws in its own units (an object's horizontal
// x/z plane in the world, or canvas units in the interface) and the context maps
// the shapes to screen pixels of the DrawList. Frames nest with Push/Pop.
#pragma once

#include "engine/render/DrawList.h"

#include <initializer_list>
#include <span>
#include <string_view>
#include <vector>

namespace engine {

// Maps local (u, v) to screen pixels: origin + ex·u + ey·v.
struct Affine2D {
    Vec2 origin, ex{1, 0}, ey{0, 1};
    Vec2 Map(Vec2 p) const { return origin + ex * p.x + ey * p.y; }
    Vec2 MapVector(Vec2 v) const { return ex * v.x + ey * v.y; }
    Affine2D Then(const Affine2D& local) const { return {Map(local.origin), MapVector(local.ex), MapVector(local.ey)}; }
    static Affine2D Translate(Vec2 t) { return {t, {1, 0}, {0, 1}}; }
    static Affine2D Rotate(float radians); // counter-clockwise in local units
    static Affine2D Scale(Vec2 s) { return {{0, 0}, {s.x, 0}, {0, s.y}}; }
};

class DrawContext {
public:
    // The outermost context at a time borrows storage kept from frame to frame, so that a
    // steady frame draws without allocating.
    DrawContext(DrawList& list, double time);
    DrawContext(const DrawContext& o);
    ~DrawContext();

    DrawList& List() { return m_list; }
    double Time() const { return m_time; }
    const Affine2D& Frame() const { return m_frame; }
    void SetFrame(const Affine2D& frame) {
        m_frame = frame;
        m_stack.clear();
    }
    void Push(const Affine2D& local) {
        m_stack.push_back(m_frame);
        m_frame = m_frame.Then(local);
    }
    void Pop() {
        if (m_stack.empty()) return;
        m_frame = m_stack.back();
        m_stack.pop_back();
    }
    // Multiplies every colour drawn (alpha fades of whole pictures).
    void SetTint(Color tint) { m_tint = tint; }
    Color Tint() const { return m_tint; }
    // Pixels per local unit (along u).
    float Scale() const { return m_frame.ex.Length(); }

    void Rect(Vec2 center, Vec2 size, Color fill, float radius = 0, Color stroke = {0, 0, 0, 0}, float strokeWidth = 0);
    void Ellipse(Vec2 center, Vec2 radii, Color fill, Color stroke = {0, 0, 0, 0}, float strokeWidth = 0);
    void Circle(Vec2 center, float r, Color fill, Color stroke = {0, 0, 0, 0}, float strokeWidth = 0) {
        Ellipse(center, {r, r}, fill, stroke, strokeWidth);
    }
    void Polygon(std::span<const Vec2> points, Color fill, Color stroke = {0, 0, 0, 0}, float strokeWidth = 0);
    void Polygon(std::initializer_list<Vec2> points, Color fill, Color stroke = {0, 0, 0, 0}, float strokeWidth = 0) {
        Polygon(std::span<const Vec2>(points.begin(), points.size()), fill, stroke, strokeWidth);
    }
    void Line(Vec2 a, Vec2 b, Color color, float width);
    void Polyline(std::span<const Vec2> points, Color color, float width, bool closed = false);
    // An outline (when its colour shows): four copies of the text in that colour, `outlineOffset`
    // local units to its left, right, top and bottom, under it.
    void Text(std::string_view text, Vec2 center, float fontSize, Color color, HAlign h = HAlign::Center,
              VAlign v = VAlign::Middle, bool bold = false, Vec2 box = {0, 0}, Color outline = {0, 0, 0, 0},
              float outlineOffset = 0);

    // Marks what is drawn until EndGroup as one picture that a back end may draw once and
    // reuse where the frame moves or turns (a hundred chickens of a few poses). The caller
    // promises: the same key and tint always draw the same shapes in the frame's units.
    // Marks nothing when the frame is not a turn and one scale (the shapes are drawn as
    // always), or inside another group. Returns false when the back end keeps the picture
    // already: until EndGroup nothing is drawn, and the caller may skip its drawing.
    bool BeginGroup(uint32_t key, Color tint = Color::White());
    void EndGroup();

private:
    Color Tinted(Color c) const { return c * m_tint; }
    float Rotation() const;
    DrawList& m_list;
    double m_time;
    Affine2D m_frame;
    std::vector<Affine2D> m_stack;
    std::vector<Vec2> m_scratch;
    Color m_tint = Color::White();
    bool m_borrowed = false; // m_stack and m_scratch are the kept storage
    static constexpr size_t kNoGroup = ~size_t{0};
    size_t m_group = kNoGroup; // the open group's command
    int m_groupDepth = 0;      // BeginGroup calls not yet ended
    bool m_skipping = false;   // inside a group the back end keeps: nothing is drawn
};

} // namespace engine
