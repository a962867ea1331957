// How much room a text takes: the advance widths of the interface's face (DejaVu Sans,
// regular and bold, which the desktop draws with and the browser asks for first), line
// breaking at spaces as the back ends break a label wider than its box, and the largest
// font size at which a text fits a box. The measure is the same in every build, so a
// headless test sees the layout a window shows; back ends with a narrower fallback face
// only gain room.
#pragma once

#include "engine/math/Vector.h"

#include <string_view>

namespace engine {

// Line spacing of the face, in font sizes.
inline constexpr float kTextLineHeight = 1.17f;

struct TextBlock {
    int lines = 0;
    float width = 0;  // the widest line
    float height = 0; // lines × line spacing
};

// The width of one line of text at this font size (no breaking), with the few percent
// that hinting adds at small pixel sizes.
float TextWidth(std::string_view line, float fontSize, bool bold);
// The text broken at newlines, and at spaces where a line is wider than wrapWidth
// (0: no limit); a word wider than the limit keeps a line of its own.
TextBlock LayoutText(std::string_view text, float fontSize, bool bold, float wrapWidth);
// Whether the text, broken to the box's width, lies within the box (a box side of 0
// does not limit).
bool TextFits(std::string_view text, float fontSize, bool bold, Vec2 box);
// The largest font size up to `wanted` at which the text fits the box, but not below
// `smallest`.
float FitFontSize(std::string_view text, float wanted, bool bold, Vec2 box, float smallest);

} // namespace engine
