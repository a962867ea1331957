/*
 * Draws a replayed DrawList through SDL's renderer. The hooks overridden here clear the frame,
 * submit triangles, place text textures and set the clip rectangle, all on the one renderer passed
 * in. That renderer and the text cache are borrowed, so both must outlive the player.
 */
#include "platform/sdlrenderer/SdlGeometryPlayer.h"

#include "platform/sdlrenderer/SdlTextCache.h"

#include <cmath>
#include <numbers>

namespace platform {

// Only the size is checked; the cast in DrawShapes also needs the channels in SDL_Color's order.
static_assert(sizeof(Rgba8) == sizeof(SDL_Color), "vertex colours are handed to SDL as they are");

SdlGeometryPlayer::SdlGeometryPlayer(SDL_Renderer* renderer, SdlTextCache& texts)
    : DrawListReplay(false), m_renderer(renderer), m_texts(texts) {}

bool SdlGeometryPlayer::BeginFrame(const engine::DrawList&, bool) {
    m_texts.BeginFrame();
    // SDL_RenderClear ignores the clip rectangle, so one left from the last frame does not limit
    // it. The blend mode set after it applies to the untextured triangles.
    SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
    SDL_RenderClear(m_renderer);
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);
    return true;
}

void SdlGeometryPlayer::DrawShapes(ShapeTessellator& shapes) {
    const auto& v = shapes.Vertices();
    const auto& i = shapes.Indices();
    if (v.empty() || i.empty()) return;
    // Positions and colours sit in the same array, so both use the size of a whole Vertex as
    // stride. SDL reads y as the float right after position.x.
    constexpr int stride = sizeof(Vertex);
    SDL_RenderGeometryRaw(m_renderer, nullptr, &v[0].position.x, stride,
                          reinterpret_cast<const SDL_Color*>(&v[0].color), stride, nullptr, 0,
                          static_cast<int>(v.size()), i.data(), static_cast<int>(i.size()), sizeof(int));
}

void SdlGeometryPlayer::DrawText(const engine::DrawList& list, const engine::DrawCommand& c) {
    const SdlTextCache::Label* label = m_texts.Get(list.TextOf(c), c.fontSize, c.bold, c.w, c.hAlign);
    if (!label || !label->texture) return;
    const float w = static_cast<float>(label->width) * label->scale;
    const float h = static_cast<float>(label->height) * label->scale;
    const PointF pivot = TextPivot(c, w, h);
    ++m_stats.texts;
    const Rgba8 tint = ToRgba8(c.fill);
    // The pivot is measured from the label's top left corner: with c.x = 100 and pivot.x = 40 the
    // texture starts at 60.
    SDL_FRect dst{c.x - pivot.x, c.y - pivot.y, w, h};
    // The texture is cached, so colour, alpha and scale mode are set again for every draw rather
    // than left from the last one.
    SDL_SetTextureColorMod(label->texture, tint.r, tint.g, tint.b);
    SDL_SetTextureAlphaMod(label->texture, tint.a);
    const bool unscaled = std::abs(label->scale - 1.0f) < 1e-3f;
    SDL_SetTextureScaleMode(label->texture, unscaled ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    if (std::abs(c.rotation) < 1e-4f) {
        if (unscaled) { // whole pixels keep the glyphs as crisp as they were rendered
            dst.x = std::round(dst.x);
            dst.y = std::round(dst.y);
        }
        SDL_RenderCopyF(m_renderer, label->texture, nullptr, &dst);
    } else {
        // SDL takes the centre relative to dst, so the text turns about (c.x, c.y). Its angle is
        // in degrees: a rotation of pi/2 becomes 90.
        const SDL_FPoint centre{pivot.x, pivot.y};
        SDL_RenderCopyExF(m_renderer, label->texture, nullptr, &dst,
                          static_cast<double>(c.rotation) * 180.0 / std::numbers::pi, &centre, SDL_FLIP_NONE);
    }
}

void SdlGeometryPlayer::ApplyClip(const IntRect* clip) {
    if (!clip) {
        SDL_RenderSetClipRect(m_renderer, nullptr);
        return;
    }
    const SDL_Rect rect{clip->x, clip->y, clip->w, clip->h};
    SDL_RenderSetClipRect(m_renderer, &rect);
}

} // namespace platform
