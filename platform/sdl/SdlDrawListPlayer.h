// Replays the engine's DrawList: on an accelerated SDL_Renderer, shapes as batched
// coloured triangles (SDL_RenderGeometry) and text as cached SDL2_ttf textures tinted
// per draw; in software, the same triangles and text masks go through
// SoftwareRasterizer into a window's (or any) surface. Clip rectangles nest. Nothing
// is allocated per frame once warmed up.
#pragma once

#include "engine/render/DrawList.h"
#include "platform/sdl/SdlTextCache.h"
#include "platform/sdl/ShapeTessellator.h"
#include "platform/sdl/SoftwareRasterizer.h"

#include <SDL.h>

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

    // Clears the target and draws the list.
    void Play(const engine::DrawList& list);

    struct Stats {
        int commands = 0;
        int batches = 0; // triangle batches handed to SDL or the rasterizer
        int vertices = 0;
        int texts = 0;
    };
    const Stats& LastStats() const { return m_stats; }
    SdlTextCache& Texts() { return m_texts; }
    // True when drawing goes through SoftwareRasterizer.
    bool Software() const { return m_software; }

private:
    // covered: the list paints every pixel itself, no clear is needed.
    SdlDrawListPlayer(SDL_Renderer* renderer, SDL_Window* window, SDL_Surface* surface);
    bool BeginSoftwareFrame(bool covered);
    void EndSoftwareFrame();
    void Flush();
    void DrawText(const engine::DrawList& list, const engine::DrawCommand& c);
    void PushClip(const engine::DrawCommand& c);
    void PopClip();
    void ApplyClip();

    struct Clip {
        SDL_Rect rect;
        bool empty;
    };
    SDL_Renderer* m_renderer; // null: software
    SDL_Window* m_window;
    SDL_Surface* m_surface;
    bool m_software;
    ShapeTessellator m_shapes;
    SdlTextCache m_texts;
    SoftwareRasterizer m_rasterizer;
    SDL_Surface* m_target = nullptr;   // the surface being drawn this frame
    std::vector<uint32_t> m_converted; // for surfaces whose pixels are not 32-bit XRGB
    std::vector<Clip> m_clips;
    Stats m_stats;
};

} // namespace platform
