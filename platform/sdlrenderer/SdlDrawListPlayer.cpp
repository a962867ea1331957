/*
 * Sends a DrawList to one of two players, fixed at construction: SdlGeometryPlayer when there is a
 * renderer, SoftwareDrawListPlayer otherwise. Both share the text cache m_texts. The software
 * calls go through DrawInSoftware, which looks up the target surface anew each time.
 */
#include "platform/sdlrenderer/SdlDrawListPlayer.h"

namespace platform {

namespace {

// Formats the rasterizer can write directly: 32 bits, red in bits 16-23, blue in 0-7.
bool Xrgb(Uint32 format) {
    return format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888;
}

} // namespace

SdlDrawListPlayer::SdlDrawListPlayer(SDL_Renderer* renderer) : SdlDrawListPlayer(renderer, nullptr, nullptr) {}
SdlDrawListPlayer::SdlDrawListPlayer(SDL_Window* window) : SdlDrawListPlayer(nullptr, window, nullptr) {}
SdlDrawListPlayer::SdlDrawListPlayer(SDL_Surface* target) : SdlDrawListPlayer(nullptr, nullptr, target) {}

// Exactly one of m_gpu and m_software is set here, and the other methods rely on that. Both
// players refer to m_texts, which is declared before them and so outlives them.
SdlDrawListPlayer::SdlDrawListPlayer(SDL_Renderer* renderer, SDL_Window* window, SDL_Surface* surface)
    : m_window(window), m_surface(surface), m_texts(renderer, renderer == nullptr) {
    m_texts.LoadFonts();
    if (renderer)
        m_gpu = std::make_unique<SdlGeometryPlayer>(renderer, m_texts);
    else
        m_software = std::make_unique<SoftwareDrawListPlayer>(&m_texts);
}

const SdlDrawListPlayer::Stats& SdlDrawListPlayer::LastStats() const {
    return m_gpu ? m_gpu->LastStats() : m_software->LastStats();
}

void SdlDrawListPlayer::Play(const engine::DrawList& list) {
    if (m_gpu)
        m_gpu->Play(list);
    else
        DrawInSoftware([&] { m_software->Play(list); });
}

void SdlDrawListPlayer::PlayFrame(const engine::DrawList& list, std::span<const IntRect> areas) {
    if (m_gpu)
        m_gpu->Play(list);
    else
        DrawInSoftware([&] { m_software->PlayFrame(list, areas); });
}

template <class Draw> void SdlDrawListPlayer::DrawInSoftware(Draw&& draw) {
    SDL_Surface* target = m_window ? SDL_GetWindowSurface(m_window) : m_surface;
    if (!target || target->w <= 0 || target->h <= 0) return;
    // The surface is locked before its pixels pointer is read, and unlocked only after the last
    // write.
    const int w = target->w, h = target->h;
    if (SDL_MUSTLOCK(target)) SDL_LockSurface(target);
    const bool direct = Xrgb(target->format->format);
    if (direct) {
        // SDL gives the pitch in bytes and the rasterizer takes it in pixels: 2176 bytes make 544,
        // which may exceed the width.
        m_software->SetTarget(static_cast<uint32_t*>(target->pixels), w, h, target->pitch / 4);
    } else {
        // The buffer is kept between frames, and all of it is copied out below. When only some
        // areas are drawn, the pixels outside them come from what it already held.
        m_converted.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
        m_software->SetTarget(m_converted.data(), w, h, w);
    }
    draw();
    if (!direct)
        SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_RGB888, m_converted.data(), w * 4, target->format->format,
                          target->pixels, target->pitch);
    if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
}

} // namespace platform
