#include "engine/render/DrawContext.h"

#include <cmath>

namespace engine {

Affine2D Affine2D::Rotate(float radians) {
    float c = std::cos(radians), s = std::sin(radians);
    return {{0, 0}, {c, s}, {-s, c}};
}

float DrawContext::Rotation() const { return std::atan2(m_frame.ex.y, m_frame.ex.x); }

void DrawContext::Rect(Vec2 center, Vec2 size, Color fill, float radius, Color stroke, float strokeWidth) {
    float su = m_frame.ex.Length(), sv = m_frame.ey.Length();
    m_list.Rect(m_frame.Map(center), {size.x * su, size.y * sv}, Tinted(fill), radius * su, Rotation(), Tinted(stroke),
                strokeWidth * su);
}

void DrawContext::Ellipse(Vec2 center, Vec2 radii, Color fill, Color stroke, float strokeWidth) {
    float su = m_frame.ex.Length(), sv = m_frame.ey.Length();
    m_list.Ellipse(m_frame.Map(center), {radii.x * su, radii.y * sv}, Tinted(fill), Rotation(), Tinted(stroke),
                   strokeWidth * su);
}

void DrawContext::Polygon(std::span<const Vec2> points, Color fill, Color stroke, float strokeWidth) {
    m_scratch.clear();
    for (Vec2 p : points) m_scratch.push_back(m_frame.Map(p));
    m_list.Polygon(m_scratch, Tinted(fill), Tinted(stroke), strokeWidth * Scale());
}

void DrawContext::Line(Vec2 a, Vec2 b, Color color, float width) {
    m_list.Line(m_frame.Map(a), m_frame.Map(b), Tinted(color), width * Scale());
}

void DrawContext::Polyline(std::span<const Vec2> points, Color color, float width, bool closed) {
    m_scratch.clear();
    for (Vec2 p : points) m_scratch.push_back(m_frame.Map(p));
    m_list.Polyline(m_scratch, Tinted(color), width * Scale(), closed);
}

void DrawContext::Text(std::string_view text, Vec2 center, float fontSize, Color color, HAlign h, VAlign v, bool bold,
                       Vec2 box) {
    float s = Scale();
    m_list.Text(text, m_frame.Map(center), {box.x * s, box.y * s}, fontSize * s, Tinted(color), h, v, bold, Rotation());
}

} // namespace engine
