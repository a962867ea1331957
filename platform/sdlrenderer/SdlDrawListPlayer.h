// What the desktop draws the DrawList with: on an accelerated SDL_Renderer through
// SdlGeometryPlayer, or in software through SoftwareDrawListPlayer into a window's
// framebuffer (or any surface), with SDL2_ttf text either way.
#pragma once

#include "engine/render/DrawList.h"
#include "platform/render/SoftwareDrawListPlayer.h"
#include "platform/sdlrenderer/SdlGeometryPlayer.h"
#include "platform/sdlrenderer/SdlTextCache.h"

#include <SDL.h>

#include <memory>
#include <span>
#include <vector>

namespace platform {

class SdlDrawListPlayer {
public:
    // Draws with an accelerated renderer.
    explicit SdlDrawListPlayer(SDL_Renderer* renderer);
    // Draws in software into the window's surface (fetched each frame: it changes on resize).
    explicit SdlDrawListPlayer(SDL_Window* window);
    // Draws in software into a surface the caller keeps (tests, pictures made off screen).
    explicit SdlDrawListPlayer(SDL_Surface* target);
    SdlDrawListPlayer(const SdlDrawListPlayer&) = delete;
    SdlDrawListPlayer& operator=(const SdlDrawListPlayer&) = delete;

    // Clears the target and draws the whole list.
    void Play(const engine::DrawList& list);
    // Draws a window's frame: in software, with areas, only inside them, and with the
    // backdrop of SoftwareDrawListPlayer::PlayFrame (an accelerated renderer always
    // draws the whole list).
    void PlayFrame(const engine::DrawList& list, std::span<const IntRect> areas = {});

    using Stats = DrawListReplay::Stats;
    const Stats& LastStats() const;
    SdlTextCache& Texts() { return m_texts; }
    // True when drawing goes through the software rasterizer.
    bool Software() const { return m_software != nullptr; }
    // The software player, when drawing goes through it (null otherwise).
    const SoftwareDrawListPlayer* SoftwarePlayer() const { return m_software.get(); }

private:
    SdlDrawListPlayer(SDL_Renderer* renderer, SDL_Window* window, SDL_Surface* surface);
    // Points the software player at the target surface, runs draw, and hands the pixels back.
    template <class Draw> void DrawInSoftware(Draw&& draw);

    SDL_Window* m_window;
    SDL_Surface* m_surface;
    SdlTextCache m_texts;
    std::unique_ptr<SdlGeometryPlayer> m_gpu;
    std::unique_ptr<SoftwareDrawListPlayer> m_software;
    std::vector<uint32_t> m_converted; // for surfaces whose pixels are not 32-bit XRGB
};

} // namespace platform
