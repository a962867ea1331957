/*
 * Turns one frame's list of draw commands into pixels, through an SDL renderer or the software
 * rasterizer. Play walks the commands in order and queues shapes as geometry; Flush hands the
 * queue over as one batch. Text and clip changes bypass the queue, so it must be flushed before
 * them, or shapes would land above later text or under the wrong clip. The clip stack holds
 * rectangles already cut to their parents, and ApplyClip sets the top one. In software the target
 * surface is held from BeginSoftwareFrame to EndSoftwareFrame.
 */
#include "platform/sdl/SdlDrawListPlayer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform {

using engine::DrawCommand;
using engine::DrawKind;

namespace {

// Clamping first keeps the conversion in range; adding one half rounds, so 0.5 becomes 128.
Uint8 Channel(float v) {
    return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// Formats the rasterizer can write directly: 32 bits, red in bits 16-23, blue in 0-7.
bool Xrgb(Uint32 format) {
    return format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888;
}

// The list starts with an opaque, square rectangle over the whole screen (the world's
// background), so clearing first would be wasted.
bool CoversScreen(const engine::DrawList& list) {
    if (list.Commands().empty()) return false;
    const DrawCommand& c = list.Commands().front();
    // Positions are centres: on a 200 × 100 screen a rectangle at (100, 50) of size 200 × 100 just
    // covers. A coordinate that is not a number fails the comparisons, and the screen is then
    // cleared.
    return c.kind == DrawKind::Rect && c.fill.a >= 1.0f && c.rotation == 0 && c.radius <= 0 &&
           c.x - c.w / 2 <= 0 && c.y - c.h / 2 <= 0 && c.x + c.w / 2 >= list.Width() &&
           c.y + c.h / 2 >= list.Height();
}

bool Finite(const DrawCommand& c) {
    return std::isfinite(c.x) && std::isfinite(c.y) && std::isfinite(c.w) && std::isfinite(c.h) &&
           std::isfinite(c.rotation) && std::isfinite(c.radius) && std::isfinite(c.fontSize) &&
           std::isfinite(c.strokeWidth);
}

} // namespace

SdlDrawListPlayer::SdlDrawListPlayer(SDL_Renderer* renderer)
    : SdlDrawListPlayer(renderer, nullptr, nullptr) {}
SdlDrawListPlayer::SdlDrawListPlayer(SDL_Window* window) : SdlDrawListPlayer(nullptr, window, nullptr) {}
SdlDrawListPlayer::SdlDrawListPlayer(SDL_Surface* target) : SdlDrawListPlayer(nullptr, nullptr, target) {}

// A null renderer selects software. m_software is declared before m_texts, so it is already set
// when the text cache receives it.
SdlDrawListPlayer::SdlDrawListPlayer(SDL_Renderer* renderer, SDL_Window* window, SDL_Surface* surface)
    : m_renderer(renderer), m_window(window), m_surface(surface), m_software(renderer == nullptr),
      m_texts(renderer, m_software) {
    m_texts.LoadFonts();
    m_clips.reserve(16);
    // Convex operations are handled by the software branch of Flush; the renderer branch draws the
    // triangle arrays alone.
    m_shapes.SetConvexFills(m_software);
}

bool SdlDrawListPlayer::BeginSoftwareFrame(bool covered) {
    m_target = m_window ? SDL_GetWindowSurface(m_window) : m_surface;
    if (!m_target || m_target->w <= 0 || m_target->h <= 0) {
        m_target = nullptr;
        return false;
    }
    const int w = m_target->w, h = m_target->h;
    if (SDL_MUSTLOCK(m_target)) SDL_LockSurface(m_target);
    if (Xrgb(m_target->format->format)) {
        // The pitch is in bytes while the rasterizer counts in 32-bit pixels: a pitch of 3200 is a
        // row of 800.
        m_rasterizer.Begin(static_cast<uint32_t*>(m_target->pixels), w, h, m_target->pitch / 4);
    } else {
        m_converted.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
        m_rasterizer.Begin(m_converted.data(), w, h, w);
    }
    if (!covered) m_rasterizer.Clear(0xff000000u);
    return true;
}

void SdlDrawListPlayer::EndSoftwareFrame() {
    if (!m_target) return;
    // Rows in m_converted are packed without padding, hence the source pitch of width × 4. The
    // pixels must be written before the surface is unlocked.
    if (!Xrgb(m_target->format->format))
        SDL_ConvertPixels(m_target->w, m_target->h, SDL_PIXELFORMAT_RGB888, m_converted.data(),
                          m_target->w * 4, m_target->format->format, m_target->pixels, m_target->pitch);
    if (SDL_MUSTLOCK(m_target)) SDL_UnlockSurface(m_target);
    m_target = nullptr;
}

void SdlDrawListPlayer::Play(const engine::DrawList& list) {
    m_stats = {};
    m_texts.BeginFrame();
    m_clips.clear();
    m_shapes.Clear();
    if (m_software) {
        if (!BeginSoftwareFrame(CoversScreen(list))) return;
    } else {
        // The renderer keeps its clip from one frame to the next, so it is lifted here to match
        // the emptied stack.
        SDL_RenderSetClipRect(m_renderer, nullptr);
        SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
        SDL_RenderClear(m_renderer);
        SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);
    }
    for (const DrawCommand& c : list.Commands()) {
        ++m_stats.commands;
        // Shapes with a coordinate that is not a number are skipped.
        const bool clippedAway = (!m_clips.empty() && m_clips.back().empty) || !Finite(c);
        switch (c.kind) {
        case DrawKind::Rect:
            if (!clippedAway)
                m_shapes.Rect({c.x, c.y}, {c.w, c.h}, c.radius, c.rotation, c.fill, c.stroke, c.strokeWidth);
            break;
        case DrawKind::Ellipse:
            if (!clippedAway)
                m_shapes.Ellipse({c.x, c.y}, {c.w, c.h}, c.rotation, c.fill, c.stroke, c.strokeWidth);
            break;
        case DrawKind::Polygon:
            if (!clippedAway) m_shapes.Polygon(list.Points(c), c.fill, c.stroke, c.strokeWidth);
            break;
        case DrawKind::Polyline:
            if (!clippedAway) m_shapes.Polyline(list.Points(c), c.fill, c.strokeWidth, c.radius != 0);
            break;
        case DrawKind::Text:
            if (!clippedAway) {
                Flush(); // keep drawing order: shapes queued so far go under the text
                DrawText(list, c);
            }
            break;
        // Clips are pushed and popped even where shapes are skipped, so that a pop still meets its
        // own push.
        case DrawKind::PushClip:
            PushClip(c);
            break;
        case DrawKind::PopClip:
            PopClip();
            break;
        }
    }
    Flush();
    // A list may end with clips still pushed. They are dropped after the last Flush, so the final
    // shapes are still clipped.
    if (!m_clips.empty()) {
        m_clips.clear();
        ApplyClip();
    }
    if (m_software) EndSoftwareFrame();
}

void SdlDrawListPlayer::Flush() {
    if (m_shapes.Empty()) return;
    const auto& v = m_shapes.Vertices();
    const auto& i = m_shapes.Indices();
    if (m_software) {
        for (const ShapeTessellator::Op& op : m_shapes.FinishOps()) {
            if (op.convex)
                m_rasterizer.FillConvexSmooth(m_shapes.ConvexPoints(op), op.color, op.band);
            else
                m_rasterizer.DrawTriangles(
                    v, std::span<const int>(i.data() + op.first, static_cast<size_t>(op.count)));
        }
    } else {
        SDL_RenderGeometry(m_renderer, nullptr, v.data(), static_cast<int>(v.size()), i.data(),
                           static_cast<int>(i.size()));
    }
    ++m_stats.batches;
    m_stats.vertices += static_cast<int>(v.size());
    m_shapes.Clear();
}

void SdlDrawListPlayer::DrawText(const engine::DrawList& list, const DrawCommand& c) {
    // 0.002 × 255 is 0.51, so text skipped here would have an alpha of at most 1 out of 255.
    if (c.fill.a <= 0.002f) return;
    const SdlTextCache::Label* label = m_texts.Get(list.TextOf(c), c.fontSize, c.bold, c.w, c.hAlign);
    if (!label) return;
    const float w = static_cast<float>(label->width) * label->scale;
    const float h = static_cast<float>(label->height) * label->scale;
    // The anchor point is the left edge, centre or right edge (and top, middle or bottom) of the text.
    const float ax = c.hAlign == engine::HAlign::Left ? 0 : (c.hAlign == engine::HAlign::Center ? w / 2 : w);
    // For text 80 wide, centred at x = 100, ax is 40 and the left edge falls at 60.
    const float ay = c.vAlign == engine::VAlign::Top ? 0 : (c.vAlign == engine::VAlign::Middle ? h / 2 : h);
    ++m_stats.texts;
    if (m_software) {
        const SDL_Color tint{Channel(c.fill.r), Channel(c.fill.g), Channel(c.fill.b), Channel(c.fill.a)};
        m_rasterizer.DrawMask(label->mask, label->width, label->height, label->width, tint, c.x, c.y, ax, ay,
                              label->scale, c.rotation);
        return;
    }
    SDL_FRect dst{c.x - ax, c.y - ay, w, h};
    // Colour and alpha stay with the cached texture, so both are set again before each copy.
    SDL_SetTextureColorMod(label->texture, Channel(c.fill.r), Channel(c.fill.g), Channel(c.fill.b));
    SDL_SetTextureAlphaMod(label->texture, Channel(c.fill.a));
    const bool unscaled = std::abs(label->scale - 1.0f) < 1e-3f;
    SDL_SetTextureScaleMode(label->texture, unscaled ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    if (std::abs(c.rotation) < 1e-4f) {
        if (unscaled) { // whole pixels keep the glyphs as crisp as they were rendered
            dst.x = std::round(dst.x);
            dst.y = std::round(dst.y);
        }
        SDL_RenderCopyF(m_renderer, label->texture, nullptr, &dst);
    } else {
        // The pivot is measured from the corner of dst, so the text turns about its anchor at
        // (c.x, c.y). SDL wants degrees: a rotation of π/2 becomes 90.
        const SDL_FPoint pivot{ax, ay};
        SDL_RenderCopyExF(m_renderer, label->texture, nullptr, &dst,
                          static_cast<double>(c.rotation) * 180.0 / std::numbers::pi, &pivot, SDL_FLIP_NONE);
    }
}

void SdlDrawListPlayer::PushClip(const DrawCommand& c) {
    Flush();
    if (!Finite(c) || std::abs(c.x) > 1e7f || std::abs(c.y) > 1e7f || c.w > 1e7f || c.h > 1e7f) {
        m_clips.push_back({{0, 0, 0, 0}, true}); // nothing sensible to clip to: hide what it holds
        ApplyClip();
        return;
    }
    // Edges round outwards so that partly covered pixels stay visible: centre 10.5 and width 4
    // span 8.5 to 12.5, giving 8 to 13.
    const int x0 = static_cast<int>(std::floor(c.x - c.w / 2)),
              y0 = static_cast<int>(std::floor(c.y - c.h / 2));
    const int x1 = static_cast<int>(std::ceil(c.x + c.w / 2)),
              y1 = static_cast<int>(std::ceil(c.y + c.h / 2));
    Clip clip{{x0, y0, x1 - x0, y1 - y0}, x1 <= x0 || y1 <= y0};
    // Cutting against the top is enough, as it is already cut to its parents: 80 to 150 inside 0
    // to 100 leaves 80 to 100. An empty parent makes its children empty.
    if (!m_clips.empty() && !clip.empty) {
        const Clip& outer = m_clips.back();
        SDL_Rect both;
        if (outer.empty || !SDL_IntersectRect(&outer.rect, &clip.rect, &both))
            clip.empty = true;
        else
            clip.rect = both;
    }
    m_clips.push_back(clip);
    ApplyClip();
}

void SdlDrawListPlayer::PopClip() {
    // A pop without a push is ignored. Otherwise queued shapes are flushed first, because they
    // belong to the clip about to go.
    if (m_clips.empty()) return;
    Flush();
    m_clips.pop_back();
    ApplyClip();
}

void SdlDrawListPlayer::ApplyClip() {
    // An empty clip draws nothing: the commands under it are skipped instead.
    const SDL_Rect* rect = m_clips.empty() || m_clips.back().empty ? nullptr : &m_clips.back().rect;
    if (m_software)
        m_rasterizer.SetClip(rect);
    else
        SDL_RenderSetClipRect(m_renderer, rect);
}

} // namespace platform
