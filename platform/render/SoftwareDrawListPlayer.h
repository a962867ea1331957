// Replays a DrawList into 32-bit XRGB pixels with the software rasterizer: a window's
// framebuffer, or plain memory so that headless runs and tests can produce pictures.
// Convex fills go as anti-aliased polygons, the rest as triangles, texts as tinted
// masks. Nothing is allocated per frame once warmed up.
#pragma once

#include "platform/render/DrawListReplay.h"
#include "platform/render/SoftwareRasterizer.h"
#include "platform/render/TextMasks.h"

#include <cstdint>
#include <vector>

namespace platform {

class SoftwareDrawListPlayer : public DrawListReplay {
public:
    // texts may be null: texts are then not drawn.
    explicit SoftwareDrawListPlayer(TextMasks* texts = nullptr);

    // The pixels the next Play draws into: rows of pitch pixels (not bytes).
    void SetTarget(uint32_t* pixels, int width, int height, int pitchPixels);

    // Draws the list into a picture of its own size, 0x00RRGGBB row by row from the top.
    void Render(const engine::DrawList& list, std::vector<uint32_t>& xrgb);

private:
    bool BeginFrame(const engine::DrawList& list, bool covered) override;
    void DrawShapes(ShapeTessellator& shapes) override;
    void DrawText(const engine::DrawList& list, const engine::DrawCommand& c) override;
    void ApplyClip(const IntRect* clip) override;

    TextMasks* m_texts;
    SoftwareRasterizer m_rasterizer;
    uint32_t* m_pixels = nullptr;
    int m_width = 0, m_height = 0, m_pitch = 0;
    IntRect m_clip;
    bool m_clipped = false;
};

} // namespace platform
