// The frame's picture as a list of primitives in screen pixels (origin top left,
// y down): rectangles (optionally rounded and rotated), ellipses, polygons, lines,
// text and clip regions, in drawing order. Back ends replay it; tests query it.
// A group marks the commands after it as one picture a back end may keep and reuse
// (see DrawContext::BeginGroup); a back end that ignores groups draws the same. A back end
// that tells the list which pictures it keeps (KeptPictures) is given a kept group as its
// group command alone: the commands it would hold are not filled at all.
// Clearing keeps the storage, so a steady frame fills it without allocating.
#pragma once

#include "engine/math/Vector.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class DrawKind : uint8_t { Rect, Ellipse, Polygon, Polyline, Text, PushClip, PopClip, Group };

enum class HAlign : uint8_t { Left, Center, Right };
enum class VAlign : uint8_t { Top, Middle, Bottom };

struct DrawCommand {
    DrawKind kind;
    HAlign hAlign = HAlign::Center;
    VAlign vAlign = VAlign::Middle;
    bool bold = false;
    Color fill;
    Color stroke{0, 0, 0, 0};
    float strokeWidth = 0;
    // A text's outline: stroke its colour, strokeWidth how far (pixels) its four copies lie
    // from the text, left, right, up and down in the text's own frame, drawn under it.
    // Rect / ellipse / text: centre, size (text: the layout box), rotation (radians, clockwise on screen).
    float x = 0, y = 0, w = 0, h = 0;
    float rotation = 0;
    float radius = 0;   // rect corner radius
    float fontSize = 0; // text pixel height
    uint32_t first = 0; // points or text bytes; a group's key
    uint32_t count = 0; // a group: the number of commands it holds, right after it
    // A group's frame (see DrawList::BeginGroup): x, y its origin, rotation its turn,
    // w its pixels per unit (rounded to 1/1024), radius -1 when it is mirrored (else 1);
    // fill its tint. A group whose picture the back end keeps holds no commands: bold
    // marks it, and stroke holds the screen box its picture covers (x0, y0, x1, y1 as
    // r, g, b, a), for working out what changed on screen.
    bool IsKeptGroup() const { return kind == DrawKind::Group && bold; }
};

// A back end that keeps group pictures from frame to frame says which it holds, so that
// the list leaves out what it would not read.
class KeptPictures {
public:
    // Whether the picture of the group command `group` (its key, tint, scale, mirroring,
    // origin and turn are set) is kept and can be drawn from that command alone; if so,
    // `box` receives the screen pixels the picture covers: x0, y0, x1, y1.
    virtual bool Keeps(const DrawCommand& group, float (&box)[4]) const = 0;

protected:
    ~KeptPictures() = default;
};

// Keys of kept pictures: a process-wide id for each kind of picture, and a variant of it
// (an animation step) below 4096.
uint32_t NewPictureId();
constexpr uint32_t PictureKey(uint32_t picture, uint32_t variant) { return picture << 12 | (variant & 0xfffu); }

class DrawList {
public:
    void Clear();
    void SetScreenSize(float w, float h) {
        m_width = w;
        m_height = h;
    }
    float Width() const { return m_width; }
    float Height() const { return m_height; }

    void Rect(Vec2 center, Vec2 size, Color fill, float radius = 0, float rotation = 0, Color stroke = {0, 0, 0, 0},
              float strokeWidth = 0);
    void Ellipse(Vec2 center, Vec2 radii, Color fill, float rotation = 0, Color stroke = {0, 0, 0, 0},
                 float strokeWidth = 0);
    void Polygon(std::span<const Vec2> points, Color fill, Color stroke = {0, 0, 0, 0}, float strokeWidth = 0);
    void Polyline(std::span<const Vec2> points, Color color, float width, bool closed = false);
    void Line(Vec2 a, Vec2 b, Color color, float width);
    void Text(std::string_view text, Vec2 center, Vec2 box, float fontSize, Color color, HAlign h = HAlign::Center,
              VAlign v = VAlign::Middle, bool bold = false, float rotation = 0, Color outline = {0, 0, 0, 0},
              float outlineOffset = 0);
    void PushClip(Vec2 center, Vec2 size);
    void PopClip();
    // Opens a group of the commands that follow, until EndGroup with the index returned.
    // The caller promises that the same key, tint, scale and mirroring give the same
    // commands in the frame's own pixels: origin at (0, 0), not turned. A group the back
    // end keeps (see SetKeptPictures) is closed at once: the caller adds nothing to it.
    size_t BeginGroup(uint32_t key, Color tint, Vec2 origin, float rotation, float scale, bool mirrored);
    // Closes it; a group that holds nothing is taken away (a kept one stays).
    void EndGroup(size_t group);
    // The back end's kept pictures, asked at each group; null (the default): none, every
    // group is filled with its commands.
    void SetKeptPictures(const KeptPictures* kept) { m_kept = kept; }

    const std::vector<DrawCommand>& Commands() const { return m_commands; }
    std::span<const Vec2> Points(const DrawCommand& c) const { return {m_points.data() + c.first, c.count}; }
    std::string_view TextOf(const DrawCommand& c) const { return {m_text.data() + c.first, c.count}; }
    // The whole storage, for back ends that hand the list over in bulk (commands index into it).
    const Vec2* PointData() const { return m_points.data(); }
    const char* TextData() const { return m_text.data(); }

    // Queries for tests and tools.
    struct TextHit {
        std::string text;
        Vec2 center;
        float fontSize;
        Color color;
    };
    // Texts whose centre lies on screen and that are not fully transparent, in drawing order.
    std::vector<TextHit> VisibleTexts() const;
    // The first visible text equal to (or, with partial, containing) the given text.
    const DrawCommand* FindText(std::string_view text, bool partial = false) const;
    // Filled shapes (not text) overlapping a screen rectangle.
    int CountShapesIn(Vec2 center, Vec2 size) const;

private:
    std::vector<DrawCommand> m_commands;
    std::vector<Vec2> m_points;
    std::string m_text;
    float m_width = 0, m_height = 0;
    const KeptPictures* m_kept = nullptr;
};

} // namespace engine
