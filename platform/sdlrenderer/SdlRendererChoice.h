// Which way the desktop draws, chosen by what the machine has: an accelerated
// SDL_Renderer with vsync on a real GPU; where OpenGL would run on the CPU (llvmpipe,
// softpipe, swrast) or there is no GPU at all, no SDL_Renderer: the game's own
// rasterizer draws into the window's plain framebuffer, which costs far less there.
#pragma once

#include <SDL.h>

#include <optional>
#include <string>
#include <string_view>

namespace platform {

enum class RendererPreference { Auto, Software, Gpu };

// "auto", "software" or "gpu"; nothing for any other word.
std::optional<RendererPreference> ParseRendererPreference(std::string_view word);

struct RendererChoice {
    SDL_Renderer* renderer = nullptr; // null: draw in software into the window's surface
    bool vsync = false;
    std::string reason; // for the log: why this path
};

// Creates the renderer the preference and the machine call for (the caller owns it).
// The software path also asks SDL for a plain framebuffer, not one backed by a GL
// texture. A renderer that cannot be created falls back to software.
RendererChoice ChooseRenderer(SDL_Window* window, RendererPreference preference, bool vsync);

// True for the names of OpenGL renderers that rasterize on the CPU (GL_RENDERER strings).
bool IsSoftwareGl(std::string_view glRenderer);

} // namespace platform
