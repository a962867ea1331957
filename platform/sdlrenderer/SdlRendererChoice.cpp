/*
 * Decides between an accelerated renderer and the software path, and words the reason for the log.
 * ChooseRenderer rules out what it can before creating anything, then creates a renderer and
 * inspects it, since the name of the OpenGL implementation is known only once a context exists.
 * Each refusal ends in Software, which returns a null renderer.
 */
#include "platform/sdlrenderer/SdlRendererChoice.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace platform {

namespace {

std::string Lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// No device node of a GPU: Mesa could only rasterize on the CPU.
bool NoGpuDevice() {
#ifdef __linux__
    // Either node is enough to count as a GPU. With the error code exists does not throw, and a
    // failed check counts as absent.
    std::error_code ec;
    return !std::filesystem::exists("/dev/dri", ec) && !std::filesystem::exists("/dev/nvidia0", ec);
#else
    return false;
#endif
}

// GL_RENDERER of the renderer's current context; empty when it is not an OpenGL one.
std::string GlRendererName(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name) return {};
    const std::string_view name = info.name;
    // The prefix covers "opengl" as well as "opengles2". Other backends have no GL context to ask.
    if (name.substr(0, 6) != "opengl") return {};
    using GetString = const unsigned char* (*)(unsigned int);
    // Looked up at run time, so nothing here links against OpenGL. The call needs a current
    // context, which is why ChooseRenderer asks right after creating the renderer.
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (!getString) return {};
    constexpr unsigned int kGlRenderer = 0x1F01;
    const unsigned char* text = getString(kGlRenderer);
    return text ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}

RendererChoice Software(std::string reason) {
    // Without this SDL would back the window's surface with a texture of a GL renderer
    // and upload every frame through it: the very cost this path avoids.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    return {nullptr, false, "software rasterizer into the window's framebuffer: " + std::move(reason)};
}

} // namespace

std::optional<RendererPreference> ParseRendererPreference(std::string_view word) {
    if (word == "auto") return RendererPreference::Auto;
    if (word == "software") return RendererPreference::Software;
    if (word == "gpu") return RendererPreference::Gpu;
    return std::nullopt;
}

// Looks for a part of the name in lower case, because drivers add details: "llvmpipe (LLVM 15, 256
// bits)" matches "llvmpipe".
bool IsSoftwareGl(std::string_view glRenderer) {
    const std::string name = Lower(glRenderer);
    for (std::string_view cpu : {"llvmpipe", "softpipe", "swrast", "software rasterizer", "swiftshader"})
        if (name.find(cpu) != std::string::npos) return true;
    return false;
}

RendererChoice ChooseRenderer(SDL_Window* window, RendererPreference preference, bool vsync) {
    if (preference == RendererPreference::Software) return Software("asked for with --renderer software");
    if (preference == RendererPreference::Auto && NoGpuDevice())
        return Software("no GPU device (/dev/dri) on this machine");
    // The index -1 lets SDL take the first driver that supports the flags.
    SDL_Renderer* renderer =
        SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | (vsync ? SDL_RENDERER_PRESENTVSYNC : 0));
    if (!renderer) return Software(std::string("no accelerated renderer (") + SDL_GetError() + ")");
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer, &info);
    const std::string name = info.name ? info.name : "?";
    const std::string gl = GlRendererName(renderer);
    // Only Auto turns down OpenGL on the CPU; with Gpu such a renderer is kept.
    if (preference == RendererPreference::Auto && (name == "software" || IsSoftwareGl(gl))) {
        // Destroyed before falling back, because SDL does not allow a window's surface to be used
        // together with a renderer on that window.
        SDL_DestroyRenderer(renderer);
        return Software("OpenGL runs on the CPU here (" + (gl.empty() ? name : gl) + ")");
    }
    // Vsync is read from what the renderer reports, not from the request, so the caller learns
    // whether it was granted.
    RendererChoice choice{renderer, (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0, {}};
    choice.reason = "accelerated renderer " + name + (gl.empty() ? "" : " on " + gl) +
                    (choice.vsync ? ", vsync" : ", no vsync") +
                    (preference == RendererPreference::Gpu ? " (asked for with --renderer gpu)" : "");
    return choice;
}

} // namespace platform
