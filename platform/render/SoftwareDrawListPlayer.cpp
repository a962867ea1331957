#include "platform/render/SoftwareDrawListPlayer.h"

#include "platform/render/FrameDamage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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

void SoftwareDrawListPlayer::PlayFrame(const engine::DrawList& list, std::span<const IntRect> areas) {
    UpdateBackdrop(list);
    const size_t first = m_backdropCommands, end = list.Commands().size();
    if (areas.empty()) {
        if (first == 0) {
            Play(list);
            return;
        }
        CopyBackdrop({0, 0, m_width, m_height});
        PlayRange(list, nullptr, first, end, true);
        return;
    }
    m_bounds.clear();
    for (const engine::DrawCommand& c : list.Commands())
        m_bounds.push_back(FrameDamage::Bounds(list, c));
    for (const IntRect& area : areas) {
        if (first > 0) CopyBackdrop(area);
        PlayRange(list, &area, first, end, first > 0 || CoversScreen(list), m_bounds);
    }
}

void SoftwareDrawListPlayer::UpdateBackdrop(const engine::DrawList& list) {
    const bool sameSize = m_backdropWidth == m_width && m_backdropHeight == m_height &&
                          std::lround(list.Width()) == m_width && std::lround(list.Height()) == m_height;
    // Still good while every command it holds comes first in this list too.
    if (m_backdropCommands > 0 &&
        (!sameSize || LeadingRunOutsideClips(m_backdropList, list) < m_backdropCommands))
        m_backdropCommands = 0;
    // The shortest leading run that stayed the same over the last frames.
    const size_t run = LeadingRunOutsideClips(m_previous, list);
    if (run < 2) {
        m_settledFrames = 0;
    } else {
        m_settledRun = m_settledFrames == 0 ? run : std::min(m_settledRun, run);
        ++m_settledFrames;
    }
    m_previous = list; // keeps its storage: no allocation in a steady frame
    if (m_backdropCommands > 0 || m_settledFrames < kBackdropSettleFrames || !m_pixels || m_width <= 0 ||
        m_height <= 0 || std::lround(list.Width()) != m_width || std::lround(list.Height()) != m_height)
        return;
    // Draw the run into the backdrop, as Play would draw it into the target.
    m_backdrop.resize(static_cast<size_t>(m_width) * static_cast<size_t>(m_height));
    uint32_t* target = m_pixels;
    const int pitch = m_pitch;
    m_pixels = m_backdrop.data();
    m_pitch = m_width;
    PlayRange(list, nullptr, 0, m_settledRun, CoversScreen(list));
    m_pixels = target;
    m_pitch = pitch;
    m_backdropWidth = m_width;
    m_backdropHeight = m_height;
    m_backdropCommands = m_settledRun;
    m_backdropList = list;
    m_settledFrames = 0;
}

void SoftwareDrawListPlayer::CopyBackdrop(const IntRect& area) {
    const int x0 = std::clamp(area.x, 0, m_width), x1 = std::clamp(area.x + area.w, x0, m_width);
    const int y0 = std::clamp(area.y, 0, m_height), y1 = std::clamp(area.y + area.h, y0, m_height);
    for (int y = y0; y < y1; ++y)
        std::memcpy(m_pixels + static_cast<ptrdiff_t>(y) * m_pitch + x0,
                    m_backdrop.data() + static_cast<ptrdiff_t>(y) * m_width + x0,
                    static_cast<size_t>(x1 - x0) * sizeof(uint32_t));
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
