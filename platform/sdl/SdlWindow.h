// The desktop window and what draws into it: a resizable portrait window with the
// drawing path ChooseRenderer picks (an accelerated renderer with vsync on a real GPU;
// otherwise no SDL_Renderer at all and the picture is drawn straight into the
// window's surface). Also the size in
// pixels the game draws at, presenting, and screenshots of what was last drawn.
#pragma once

#include "platform/sdlrenderer/SdlRendererChoice.h"

#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace platform {

class SdlWindow {
public:
    struct Options {
        int width = 540;
        int height = 960;
        std::string title = "Egg Tower";
        bool vsync = true;
        RendererPreference renderer = RendererPreference::Auto;
    };

    SdlWindow() = default;
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    // Initialises SDL video and opens the window; false with the reason in error.
    bool Open(const Options& options, std::string& error);
    bool IsOpen() const { return m_open; }

    SDL_Window* Window() const { return m_window; }
    // The accelerated renderer; null when drawing in software into Surface().
    SDL_Renderer* Renderer() const { return m_renderer; }
    // The window's surface (software drawing only; it changes when the window is resized).
    SDL_Surface* Surface() const;
    void Present();
    // Shows only these rectangles of the window's surface (software drawing; the rest
    // of the window keeps what it showed). An accelerated renderer presents it all.
    void Present(const SDL_Rect* rects, int count);
    // The drawable size in pixels (larger than the window size on high-density screens).
    void OutputSize(int& width, int& height) const;
    // Window coordinates (mouse) → drawable pixels, factors per axis.
    void PixelsPerPoint(float& sx, float& sy) const;
    bool SoftwareRenderer() const { return m_renderer == nullptr; }
    bool VsyncActive() const { return m_vsync; }
    // Why the drawing path was chosen (logged when the window opens).
    const std::string& RendererReason() const { return m_rendererReason; }
    // The display's refresh rate in hertz, 0 when unknown.
    int RefreshRate() const;
    void SetKeepAwake(bool awake);

    // Writes what was drawn as a PNG. Call it before presenting: a renderer's back
    // buffer is undefined afterwards.
    bool SaveScreenshot(const std::filesystem::path& path) const;
    // What was drawn, as 0x00RRGGBB pixels row by row from the top; the same timing
    // rule as SaveScreenshot. False (with a warning) when it cannot be read.
    bool ReadPixels(std::vector<uint32_t>& xrgb, int& width, int& height) const;

private:
    SDL_Window* m_window = nullptr;
    SDL_Renderer* m_renderer = nullptr;
    bool m_ownsVideo = false;
    bool m_open = false;
    bool m_vsync = false;
    std::string m_rendererReason;
    int m_keepAwake = -1; // unknown until first set
};

} // namespace platform
