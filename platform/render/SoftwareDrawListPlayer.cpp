#include "platform/render/SoftwareDrawListPlayer.h"

#include <algorithm>
#include <cmath>

namespace platform {

SoftwareDrawListPlayer::SoftwareDrawListPlayer(TextMasks* texts) : DrawListReplay(true), m_texts(texts) {}

void SoftwareDrawListPlayer::SetTarget(uint32_t* pixels, int width, int height, int pitchPixels) {
    m_pixels = pixels;
    m_width = width;
    m_height = height;
    m_pitch = pitchPixels;
}

void SoftwareDrawListPlayer::Render(const engine::DrawList& list, std::vector<uint32_t>& xrgb) {
    const int w = static_cast<int>(std::lround(list.Width())), h = static_cast<int>(std::lround(list.Height()));
    xrgb.assign(static_cast<size_t>(std::max(w, 0)) * static_cast<size_t>(std::max(h, 0)), 0xff000000u);
    SetTarget(xrgb.data(), w, h, w);
    Play(list);
    for (uint32_t& p : xrgb)
        p &= 0x00ffffffu;
}

bool SoftwareDrawListPlayer::BeginFrame(const engine::DrawList&, bool covered) {
    if (!m_pixels || m_width <= 0 || m_height <= 0) return false;
    if (m_texts) m_texts->BeginFrame();
    m_rasterizer.Begin(m_pixels, m_width, m_height, m_pitch);
    m_rasterizer.SetClip(m_clipped ? &m_clip : nullptr);
    if (!covered) m_rasterizer.Clear(0xff000000u);
    return true;
}

void SoftwareDrawListPlayer::DrawShapes(ShapeTessellator& shapes) {
    const auto& v = shapes.Vertices();
    const auto& i = shapes.Indices();
    for (const ShapeTessellator::Op& op : shapes.FinishOps()) {
        if (op.convex)
            m_rasterizer.FillConvexSmooth(shapes.ConvexPoints(op), op.color, op.band);
        else
            m_rasterizer.DrawTriangles(v, std::span<const int>(i.data() + op.first, static_cast<size_t>(op.count)));
    }
}

void SoftwareDrawListPlayer::DrawText(const engine::DrawList& list, const engine::DrawCommand& c) {
    TextMasks::Mask mask;
    if (!m_texts || !m_texts->MaskFor(list.TextOf(c), c.fontSize, c.bold, c.w, c.hAlign, mask)) return;
    const PointF pivot = TextPivot(c, static_cast<float>(mask.width) * mask.scale,
                                   static_cast<float>(mask.height) * mask.scale);
    ++m_stats.texts;
    m_rasterizer.DrawMask(mask.pixels, mask.width, mask.height, mask.width, ToRgba8(c.fill), c.x, c.y, pivot.x,
                          pivot.y, mask.scale, c.rotation);
}

void SoftwareDrawListPlayer::ApplyClip(const IntRect* clip) {
    // Also before the frame begins (the limit): kept and applied once the target is known.
    m_clipped = clip != nullptr;
    if (clip) m_clip = *clip;
    m_rasterizer.SetClip(clip);
}

} // namespace platform
