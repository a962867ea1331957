// Where the software player gets its text from: 8-bit coverage masks of labels,
// rendered by whatever font engine the back end has. Without one, texts are not drawn.
#pragma once

#include "engine/render/DrawList.h"

#include <cstdint>
#include <string_view>

namespace platform {

class TextMasks {
public:
    struct Mask {
        const uint8_t* pixels = nullptr; // width × height bytes, rows of width
        int width = 0, height = 0;
        float scale = 1; // screen pixels per mask pixel
    };
    virtual ~TextMasks() = default;
    // The mask of the text at this pixel size; lines longer than wrapWidth (pixels, 0 =
    // no limit) break at spaces, aligned as asked. False when there is nothing to draw.
    virtual bool MaskFor(std::string_view text, float fontSize, bool bold, float wrapWidth,
                         engine::HAlign align, Mask& mask) = 0;
    // Marks a new frame (labels of the current frame stay available).
    virtual void BeginFrame() {}
};

} // namespace platform
