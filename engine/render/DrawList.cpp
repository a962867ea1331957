/*
 * Records a frame as a flat list of commands, with polygon points and text bytes in two shared
 * arrays that the commands index by first and count. Groups are commands too: BeginGroup asks the
 * back end whether it keeps the picture, and EndGroup fills in how many commands followed. The
 * queries at the end scan the recorded commands in drawing order. Clear starts the next frame.
 */
#include "engine/render/DrawList.h"

#include <cmath>

namespace engine {

// The three are cleared together because commands hold offsets into the other two. The screen size
// and the kept pictures stay set.
void DrawList::Clear() {
    m_commands.clear();
    m_points.clear();
    m_text.clear();
}

void DrawList::Rect(Vec2 center, Vec2 size, Color fill, float radius, float rotation, Color stroke, float strokeWidth) {
    DrawCommand c{DrawKind::Rect};
    c.fill = fill;
    c.stroke = stroke;
    c.strokeWidth = strokeWidth;
    c.x = center.x;
    c.y = center.y;
    c.w = size.x;
    c.h = size.y;
    c.radius = radius;
    c.rotation = rotation;
    m_commands.push_back(c);
}

void DrawList::Ellipse(Vec2 center, Vec2 radii, Color fill, float rotation, Color stroke, float strokeWidth) {
    DrawCommand c{DrawKind::Ellipse};
    c.fill = fill;
    c.stroke = stroke;
    c.strokeWidth = strokeWidth;
    c.x = center.x;
    c.y = center.y;
    // Radii are stored as a full size, like a rectangle's: radii (3, 2) give w = 6 and h = 4.
    c.w = radii.x * 2;
    c.h = radii.y * 2;
    c.rotation = rotation;
    m_commands.push_back(c);
}

void DrawList::Polygon(std::span<const Vec2> points, Color fill, Color stroke, float strokeWidth) {
    DrawCommand c{DrawKind::Polygon};
    c.fill = fill;
    c.stroke = stroke;
    c.strokeWidth = strokeWidth;
    // An offset rather than a pointer, since m_points may move as it grows. It must be taken
    // before the insert, while the size is still the index of the first new point.
    c.first = static_cast<uint32_t>(m_points.size());
    c.count = static_cast<uint32_t>(points.size());
    m_points.insert(m_points.end(), points.begin(), points.end());
    m_commands.push_back(c);
}

void DrawList::Polyline(std::span<const Vec2> points, Color color, float width, bool closed) {
    DrawCommand c{DrawKind::Polyline};
    // A polyline's colour travels in fill, and radius serves as the closed flag: 1 closed, 0 open.
    c.fill = color;
    c.strokeWidth = width;
    c.radius = closed ? 1.0f : 0.0f;
    c.first = static_cast<uint32_t>(m_points.size());
    c.count = static_cast<uint32_t>(points.size());
    m_points.insert(m_points.end(), points.begin(), points.end());
    m_commands.push_back(c);
}

void DrawList::Line(Vec2 a, Vec2 b, Color color, float width) {
    const Vec2 pts[2] = {a, b};
    Polyline(pts, color, width);
}

void DrawList::Text(std::string_view text, Vec2 center, Vec2 box, float fontSize, Color color, HAlign h, VAlign v,
                    bool bold, float rotation, Color outline, float outlineOffset) {
    DrawCommand c{DrawKind::Text};
    c.fill = color;
    // Without a visible colour and a positive offset the stroke stays transparent with width 0, so
    // the command carries no outline.
    if (outline.a > 0 && outlineOffset > 0) {
        c.stroke = outline;
        c.strokeWidth = outlineOffset;
    }
    c.x = center.x;
    c.y = center.y;
    c.w = box.x;
    c.h = box.y;
    c.fontSize = fontSize;
    c.hAlign = h;
    c.vAlign = v;
    c.bold = bold;
    c.rotation = rotation;
    // Offset and length count bytes, not characters.
    c.first = static_cast<uint32_t>(m_text.size());
    c.count = static_cast<uint32_t>(text.size());
    m_text.append(text);
    m_commands.push_back(c);
}

void DrawList::PushClip(Vec2 center, Vec2 size) {
    DrawCommand c{DrawKind::PushClip};
    c.x = center.x;
    c.y = center.y;
    c.w = size.x;
    c.h = size.y;
    m_commands.push_back(c);
}

void DrawList::PopClip() { m_commands.push_back(DrawCommand{DrawKind::PopClip}); }

uint32_t NewPictureId() {
    // The increment comes first, so ids start at 1. With PictureKey, id 1 and variant 3 give 4096
    // + 3 = 4099.
    static uint32_t next = 0; // ids are handed out while scenes are built, on the main thread
    return ++next;
}

size_t DrawList::BeginGroup(uint32_t key, Color tint, Vec2 origin, float rotation, float scale, bool mirrored) {
    DrawCommand c{DrawKind::Group};
    c.fill = tint;
    c.x = origin.x;
    c.y = origin.y;
    c.w = scale;
    c.h = scale;
    c.rotation = rotation;
    c.radius = mirrored ? -1.0f : 1.0f;
    c.first = key;
    float box[4];
    // Keeps reads the key, tint and frame from the command, so they must all be set before this
    // call.
    if (m_kept && m_kept->Keeps(c, box)) {
        c.bold = true;
        c.stroke = {box[0], box[1], box[2], box[3]};
    }
    m_commands.push_back(c);
    return m_commands.size() - 1;
}

void DrawList::EndGroup(size_t group) {
    // A kept group must stay although it holds nothing, because its command alone draws the
    // picture. An index that is out of range or names another kind of command is ignored.
    if (group >= m_commands.size() || m_commands[group].kind != DrawKind::Group || m_commands[group].IsKeptGroup())
        return;
    // An empty group is still the last command, so removing it shifts no other index.
    if (group + 1 == m_commands.size()) {
        m_commands.pop_back();
        return;
    }
    // With the group at index 4 and 9 commands in all, 9 - 4 - 1 = 4 commands belong to it.
    m_commands[group].count = static_cast<uint32_t>(m_commands.size() - group - 1);
}

std::vector<DrawList::TextHit> DrawList::VisibleTexts() const {
    std::vector<TextHit> out;
    for (const auto& c : m_commands) {
        if (c.kind != DrawKind::Text || c.fill.a <= 0.001f || c.count == 0) continue;
        if (c.x < 0 || c.y < 0 || c.x > m_width || c.y > m_height) continue;
        // The text is copied, so a hit stays valid after the list is cleared.
        out.push_back({std::string(TextOf(c)), {c.x, c.y}, c.fontSize, c.fill});
    }
    return out;
}

const DrawCommand* DrawList::FindText(std::string_view text, bool partial) const {
    for (const auto& c : m_commands) {
        // Empty texts are not skipped here, unlike in VisibleTexts.
        if (c.kind != DrawKind::Text || c.fill.a <= 0.001f) continue;
        if (c.x < 0 || c.y < 0 || c.x > m_width || c.y > m_height) continue;
        std::string_view t = TextOf(c);
        // The pointer leads into m_commands, so it holds only until the list is next changed or
        // cleared.
        if (partial ? t.find(text) != std::string_view::npos : t == text) return &c;
    }
    return nullptr;
}

int DrawList::CountShapesIn(Vec2 center, Vec2 size) const {
    int n = 0;
    for (const auto& c : m_commands) {
        // The shapes inside a filled group are commands of their own and are counted one by one.
        if (c.kind == DrawKind::Text || c.kind == DrawKind::PushClip || c.kind == DrawKind::PopClip ||
            c.kind == DrawKind::Group)
            continue;
        float x0, y0, x1, y1;
        if (c.kind == DrawKind::Polygon || c.kind == DrawKind::Polyline) {
            if (c.count == 0) continue;
            x0 = x1 = m_points[c.first].x;
            y0 = y1 = m_points[c.first].y;
            for (uint32_t i = 1; i < c.count; ++i) {
                const Vec2& p = m_points[c.first + i];
                x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
            }
        } else {
            // Rotation is left out by testing a square with the longer side: a 40 by 10 shape
            // reaches 20 pixels each way from its centre.
            float r = std::max(c.w, c.h) / 2;
            x0 = c.x - r, x1 = c.x + r, y0 = c.y - r, y1 = c.y + r;
        }
        if (c.fill.a <= 0.001f && c.stroke.a <= 0.001f) continue;
        // Boxes that merely touch the rectangle's edge count as overlapping.
        if (x1 >= center.x - size.x / 2 && x0 <= center.x + size.x / 2 && y1 >= center.y - size.y / 2 &&
            y0 <= center.y + size.y / 2)
            ++n;
    }
    return n;
}

} // namespace engine
