/*
 * Opens the window and carries each frame from drawing to screen. Open starts SDL video if it is
 * not running yet, creates the window and takes a drawing path from ChooseRenderer. Whether
 * m_renderer is null then decides how the surface, presenting, size and read-back calls work:
 * through the renderer or through the window's own surface. SaveScreenshot builds on ReadPixels,
 * which reads whichever target is in use, so both belong between drawing and presenting.
 */
#include "platform/sdl/SdlWindow.h"

#include "engine/log/Log.h"
#include "platform/render/PngWriter.h"

#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <vector>

namespace platform {

namespace {

// An empty variable counts as unset, so "DISPLAY=" does not pass for a display.
bool EnvSet(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

// Which video drivers could show a window here. SDL would otherwise fall back to
// its invisible "offscreen" driver, and the Wayland library prints to stderr when
// there is no compositor. A driver named in SDL_VIDEODRIVER is always honoured.
bool ChooseVideoDrivers(std::string& error) {
#ifdef __linux__
    if (EnvSet("SDL_VIDEODRIVER")) return true;
    std::string drivers;
    auto add = [&](std::string_view name) {
        if (!drivers.empty()) drivers += ',';
        drivers += name;
    };
    // SDL tries the list from the left: with both variables set and /dev/dri present it is
    // "wayland,x11,KMSDRM". The error code keeps exists from throwing; a failed check counts as no
    // device.
    std::error_code ec;
    if (EnvSet("WAYLAND_DISPLAY")) add("wayland");
    if (EnvSet("DISPLAY")) add("x11");
    if (std::filesystem::exists("/dev/dri", ec)) add("KMSDRM");
    if (drivers.empty()) {
        error = "neither DISPLAY nor WAYLAND_DISPLAY is set";
        return false;
    }
    // Has to be set before SDL_InitSubSystem, which reads it when it picks the driver.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
#else
    (void)error;
#endif
    return true;
}

bool InvisibleDriver(const char* name) {
    return name && (std::string_view(name) == "offscreen" || std::string_view(name) == "dummy");
}

} // namespace

// Undoes Open in reverse, since the renderer depends on the window. Each step tests its own
// member, so an Open that stopped halfway is cleaned up too, and video that was already running
// before Open is left running.
SdlWindow::~SdlWindow() {
    if (m_renderer) SDL_DestroyRenderer(m_renderer);
    if (m_window) SDL_DestroyWindow(m_window);
    if (m_ownsVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool SdlWindow::Open(const Options& options, std::string& error) {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        if (!ChooseVideoDrivers(error)) return false;
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            error = SDL_GetError();
            return false;
        }
        // Set before the check below can fail, so the destructor also shuts video down on that
        // path.
        m_ownsVideo = true;
        // Tests ask for these drivers by name; reached by fallback they mean there is no screen.
        if (InvisibleDriver(SDL_GetCurrentVideoDriver()) && !EnvSet("SDL_VIDEODRIVER")) {
            error =
                std::string("only the invisible \"") + SDL_GetCurrentVideoDriver() + "\" video driver works";
            return false;
        }
    }
    m_window =
        SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                         options.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!m_window) {
        error = SDL_GetError();
        return false;
    }
    // Runs before the first SDL_GetWindowSurface, because the software choice sets a hint that SDL
    // reads when it creates the window's framebuffer.
    RendererChoice choice = ChooseRenderer(m_window, options.renderer, options.vsync);
    m_renderer = choice.renderer;
    m_vsync = choice.vsync;
    m_rendererReason = std::move(choice.reason);
    engine::Log::Info("Drawing with the " + m_rendererReason);
    // Without one, the player draws into the window surface (SDL's own software
    // renderer would only add a copy of every frame).
    if (!m_renderer && !SDL_GetWindowSurface(m_window)) {
        error = SDL_GetError();
        return false;
    }
    m_open = true;
    return true;
}

SDL_Surface* SdlWindow::Surface() const {
    return m_renderer ? nullptr : SDL_GetWindowSurface(m_window);
}

void SdlWindow::Present() {
    if (m_renderer)
        SDL_RenderPresent(m_renderer);
    else
        SDL_UpdateWindowSurface(m_window);
}

void SdlWindow::Present(const SDL_Rect* rects, int count) {
    if (m_renderer)
        SDL_RenderPresent(m_renderer);
    else
        SDL_UpdateWindowSurfaceRects(m_window, rects, count);
}

void SdlWindow::OutputSize(int& width, int& height) const {
    width = height = 0;
    if (m_renderer) {
        SDL_GetRendererOutputSize(m_renderer, &width, &height);
    } else if (SDL_Surface* surface = Surface()) {
        width = surface->w;
        height = surface->h;
    }
}

// A window 540 points wide with 1080 pixels gives 2. If either size is 0 the factor is 1, which
// avoids a division by zero and never collapses mouse positions to 0.
void SdlWindow::PixelsPerPoint(float& sx, float& sy) const {
    int ww = 0, wh = 0, pw = 0, ph = 0;
    SDL_GetWindowSize(m_window, &ww, &wh);
    OutputSize(pw, ph);
    sx = ww > 0 && pw > 0 ? static_cast<float>(pw) / static_cast<float>(ww) : 1.0f;
    sy = wh > 0 && ph > 0 ? static_cast<float>(ph) / static_cast<float>(wh) : 1.0f;
}

int SdlWindow::RefreshRate() const {
    SDL_DisplayMode mode{};
    if (!m_window || SDL_GetWindowDisplayMode(m_window, &mode) != 0) return 0;
    return mode.refresh_rate;
}

// The starting value -1 equals neither 0 nor 1, so the first call always reaches SDL. Repeating
// the same wish returns at once.
void SdlWindow::SetKeepAwake(bool awake) {
    if (m_keepAwake == static_cast<int>(awake)) return;
    m_keepAwake = awake;
    // SDL keeps the screen awake by default; honour the game's wish both ways.
    if (awake)
        SDL_DisableScreenSaver();
    else
        SDL_EnableScreenSaver();
}

// width and height stay 0 until the read has succeeded, but xrgb may already have been resized by
// then, so callers must go by the return value. Rows are packed, w * 4 bytes each.
bool SdlWindow::ReadPixels(std::vector<uint32_t>& xrgb, int& width, int& height) const {
    width = height = 0;
    int w = 0, h = 0;
    OutputSize(w, h);
    if (w <= 0 || h <= 0) return false;
    xrgb.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
    int read = -1;
    if (m_renderer) {
        read = SDL_RenderReadPixels(m_renderer, nullptr, SDL_PIXELFORMAT_RGB888, xrgb.data(), w * 4);
    } else if (SDL_Surface* surface = Surface()) {
        // Some surfaces have valid pixels only while locked, so the conversion stays between lock
        // and unlock.
        SDL_LockSurface(surface);
        read = SDL_ConvertPixels(w, h, surface->format->format, surface->pixels, surface->pitch,
                                 SDL_PIXELFORMAT_RGB888, xrgb.data(), w * 4);
        SDL_UnlockSurface(surface);
    }
    if (read != 0) {
        engine::Log::Warning(std::string("Could not read the screen back: ") + SDL_GetError());
        return false;
    }
    for (uint32_t& p : xrgb)
        p &= 0x00ffffffu; // the unused byte is whatever the renderer left there
    width = w;
    height = h;
    return true;
}

bool SdlWindow::SaveScreenshot(const std::filesystem::path& path) const {
    std::vector<uint32_t> xrgb;
    int w = 0, h = 0;
    if (!ReadPixels(xrgb, w, h)) return false;
    std::vector<uint8_t> pixels(xrgb.size() * 4);
    // Shifting makes the byte order independent of the machine: 0x00112233 becomes the bytes 0x11,
    // 0x22, 0x33, 255.
    for (size_t i = 0; i < xrgb.size(); ++i) {
        pixels[i * 4 + 0] = static_cast<uint8_t>(xrgb[i] >> 16);
        pixels[i * 4 + 1] = static_cast<uint8_t>(xrgb[i] >> 8);
        pixels[i * 4 + 2] = static_cast<uint8_t>(xrgb[i]);
        pixels[i * 4 + 3] = 255; // the window is opaque
    }
    if (!WritePng(path, w, h, pixels)) {
        engine::Log::Warning("Could not write the screenshot " + path.string());
        return false;
    }
    return true;
}

} // namespace platform
