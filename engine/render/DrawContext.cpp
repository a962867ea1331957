/*
 * Maps shapes from the current local frame to screen pixels, tints their colours and appends them
 * to the DrawList. Group calls pass the frame to the list, which answers whether the back end
 * already holds that picture; if so, the shape methods return early until the matching EndGroup.
 * One set of vectors is kept between contexts and lent to one context at a time.
 */
#include "engine/render/DrawContext.h"

#include <cmath>

namespace engine {

namespace {
struct KeptStorage {
    std::vector<Affine2D> stack;
    std::vector<Vec2> scratch;
    bool lent = false;
};
KeptStorage& Kept() {
    static KeptStorage kept; // main thread only, like the whole frame
    return kept;
}
} // namespace

DrawContext::DrawContext(DrawList& list, double time) : m_list(list), m_time(time) {
    KeptStorage& kept = Kept();
    if (kept.lent) return; // a context inside another uses storage of its own
    kept.lent = true;
    m_borrowed = true;
    // Swapping hands over the vectors' capacity without copying; the destructor swaps it back.
    m_stack.swap(kept.stack);
    m_scratch.swap(kept.scratch);
}

// The copy leaves m_borrowed false, so its destructor does not touch the kept storage. The scratch
// points are left out because each shape that uses them refills them first.
DrawContext::DrawContext(const DrawContext& o)
    : m_list(o.m_list), m_time(o.m_time), m_frame(o.m_frame), m_stack(o.m_stack), m_tint(o.m_tint),
      m_skipping(o.m_skipping) {}

DrawContext::~DrawContext() {
    if (!m_borrowed) return;
    KeptStorage& kept = Kept();
    // Clearing before the swap keeps the capacity, and the next borrower starts with empty
    // vectors.
    m_stack.clear();
    m_scratch.clear();
    m_stack.swap(kept.stack);
    m_scratch.swap(kept.scratch);
    kept.lent = false;
}

Affine2D Affine2D::Rotate(float radians) {
    float c = std::cos(radians), s = std::sin(radians);
    return {{0, 0}, {c, s}, {-s, c}};
}

bool DrawContext::BeginGroup(uint32_t key, Color tint) {
    // The depth rises even when no group is opened below, so every call needs its EndGroup. An
    // inner call just reports whether the outer group is being skipped.
    if (m_groupDepth++ > 0) return !m_skipping;
    const float su = m_frame.ex.Length(), sv = m_frame.ey.Length();
    // Zero when the axes are at right angles. The tolerances below are relative: at su = 100 the
    // two scales may differ by 0.01.
    const float dot = m_frame.ex.x * m_frame.ey.x + m_frame.ex.y * m_frame.ey.y;
    // Only a turn with one scale keeps the picture's shape wherever the frame goes.
    if (!(su > 0) || std::abs(su - sv) > 1e-4f * su || std::abs(dot) > 1e-4f * su * sv) return true;
    // The sign of the cross product tells the handedness: axes (1, 0) and (0, -1) give -1, so
    // mirrored.
    const bool mirrored = m_frame.ex.x * m_frame.ey.y - m_frame.ex.y * m_frame.ey.x < 0;
    // The scale rounded to 1/1024 pixel per unit: frames of one size differ in the last
    // bits from object to object, and back ends match pictures by their scale.
    const float scale = std::round(su * 1024) / 1024;
    m_group = m_list.BeginGroup(key, Tinted(tint), m_frame.origin, Rotation(), scale, mirrored);
    m_skipping = m_list.Commands()[m_group].IsKeptGroup();
    return !m_skipping;
}

void DrawContext::EndGroup() {
    // An EndGroup without an open group is ignored, and inner ones just lower the depth.
    if (m_groupDepth == 0 || --m_groupDepth > 0) return;
    if (m_group != kNoGroup) m_list.EndGroup(m_group);
    m_group = kNoGroup;
    m_skipping = false;
}

float DrawContext::Rotation() const { return std::atan2(m_frame.ex.y, m_frame.ex.x); }

void DrawContext::Rect(Vec2 center, Vec2 size, Color fill, float radius, Color stroke, float strokeWidth) {
    if (m_skipping) return;
    // Each side follows its own axis, while radius and stroke follow u: with su = 2 and sv = 3, a
    // 10 by 10 rectangle of radius 1 becomes 20 by 30 with radius 2.
    float su = m_frame.ex.Length(), sv = m_frame.ey.Length();
    m_list.Rect(m_frame.Map(center), {size.x * su, size.y * sv}, Tinted(fill), radius * su, Rotation(), Tinted(stroke),
                strokeWidth * su);
}

void DrawContext::Ellipse(Vec2 center, Vec2 radii, Color fill, Color stroke, float strokeWidth) {
    if (m_skipping) return;
    float su = m_frame.ex.Length(), sv = m_frame.ey.Length();
    m_list.Ellipse(m_frame.Map(center), {radii.x * su, radii.y * sv}, Tinted(fill), Rotation(), Tinted(stroke),
                   strokeWidth * su);
}

void DrawContext::Polygon(std::span<const Vec2> points, Color fill, Color stroke, float strokeWidth) {
    if (m_skipping) return;
    // One buffer can serve every shape because the list copies the points before returning.
    m_scratch.clear();
    for (Vec2 p : points) m_scratch.push_back(m_frame.Map(p));
    m_list.Polygon(m_scratch, Tinted(fill), Tinted(stroke), strokeWidth * Scale());
}

void DrawContext::Line(Vec2 a, Vec2 b, Color color, float width) {
    if (m_skipping) return;
    m_list.Line(m_frame.Map(a), m_frame.Map(b), Tinted(color), width * Scale());
}

void DrawContext::Polyline(std::span<const Vec2> points, Color color, float width, bool closed) {
    if (m_skipping) return;
    m_scratch.clear();
    for (Vec2 p : points) m_scratch.push_back(m_frame.Map(p));
    m_list.Polyline(m_scratch, Tinted(color), width * Scale(), closed);
}

void DrawContext::Text(std::string_view text, Vec2 center, float fontSize, Color color, HAlign h, VAlign v, bool bold,
                       Vec2 box, Color outline, float outlineOffset) {
    if (m_skipping) return;
    float s = Scale();
    m_list.Text(text, m_frame.Map(center), {box.x * s, box.y * s}, fontSize * s, Tinted(color), h, v, bold, Rotation(),
                Tinted(outline), outlineOffset * s);
}

} // namespace engine
