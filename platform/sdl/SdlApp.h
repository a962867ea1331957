// The desktop host: opens the window, renderer and audio, fills the engine's AppInfo
// (screen size, platform, device id from the user's data folder), then runs the
// frame loop: SDL events → engine input and app notifications, Tick with the real
// frame delta, Draw, replay, present, paced to the game's target frame rate. A frame
// whose picture did not change is not drawn or presented again; in software only the
// changed area is redrawn. With the battery saver on (the game's wish) a minute
// without input halves the frame rate until the next input.
#pragma once

#include "engine/loop/Engine.h"
#include "engine/render/DrawList.h"
#include "platform/render/FrameDamage.h"
#include "platform/sdlrenderer/SdlDrawListPlayer.h"
#include "platform/sdl/SdlClipboard.h"
#include "platform/sdl/SdlInput.h"
#include "platform/sdl/SdlWindow.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class SdlApp {
    using Clock = std::chrono::steady_clock;

public:
    struct Options {
        SdlWindow::Options window;
        // With frames > 0: run that many frames, save the screenshot (if a path is given) and quit.
        int frames = 0;
        std::filesystem::path screenshotPath;
        // > 0: every frame advances by this many seconds, as fast as it can (repeatable runs).
        float fixedDelta = 0;
        bool audio = true;
        bool stats = false; // print start-up and per-frame timings at exit, and the frame rate every 10 s
        // --server URL: the eggtower-server to use (remembered by the game); "embedded"
        // goes back to the in-process backend. Empty: as remembered.
        std::string server;
    };

    explicit SdlApp(Options options);
    ~SdlApp();
    SdlApp(const SdlApp&) = delete;
    SdlApp& operator=(const SdlApp&) = delete;

    // Opens everything and fills the engine's AppInfo and audio device; build the
    // scene after this. Returns 0, or the exit code after printing one line saying
    // there is no display and how to run the headless game instead.
    int Open(engine::Engine& engine);

    // Runs until the window is closed, the game asks to quit, a SIGTERM, SIGINT or SIGHUP
    // arrives (caught from Open on), or the frame count
    // is reached; the engine hears NotifyQuit once before it returns. onFrame runs
    // after each presented frame with the frame's number (from 1).
    using FrameHook = std::function<void(int frame)>;
    int Run(engine::Engine& engine, const FrameHook& onFrame = {});
    // Asks the loop to end after the current frame.
    void RequestQuit() { m_quit = true; }

    // Redraws the last frame's list and writes it as a PNG.
    bool SaveScreenshot(const std::filesystem::path& path);
    // Redraws the last frame's list and reads it back as 0x00RRGGBB pixels, row by row
    // from the top, in drawable pixels (width × height). Works from a frame hook.
    bool ReadPixels(std::vector<uint32_t>& xrgb, int& width, int& height);

    const std::filesystem::path& DataFolder() const { return m_dataFolder; }
    SdlWindow& Window() { return m_window; }
    SdlDrawListPlayer& Player() { return *m_player; }
    const engine::DrawList& LastDrawList() const { return m_list; }
    const Options& GetOptions() const { return m_options; }

    // Without input for this long, the battery saver lowers the frame rate to kSaverFrameRate.
    static constexpr double kSaverIdleSeconds = 60;
    static constexpr int kSaverFrameRate = 30;
    // The frame rate the loop aims at now.
    int FrameRate(engine::Engine& engine) const;
    // Seconds of frames since the last input (mouse, touch, keys, focus).
    double IdleSeconds() const { return m_idleSeconds; }
    // Reads what the window shows now, without drawing it again (see ReadPixels).
    bool ReadShownPixels(std::vector<uint32_t>& xrgb, int& width, int& height) const {
        return m_window.ReadPixels(xrgb, width, height);
    }

    struct Timings {
        double startupMs = 0; // program start (static initialisation) to the first presented frame
        long frames = 0;
        long presented = 0; // frames that changed the picture (the rest were not drawn again)
        long partial = 0;   // of those, redrawn only where they changed
        // Totals over the frames: CPU time of tick, draw-list fill, replay and present; wall
        // time of replay and present.
        double tickMs = 0, drawMs = 0, playMs = 0, presentMs = 0;
    };
    const Timings& GetTimings() const { return m_timings; }

private:
    void HandleEvent(const SDL_Event& e, engine::Engine& engine);
    void SetPaused(engine::Engine& engine, bool paused);
    void RefreshScreenSize(engine::Engine& engine);
    // presented: this frame was presented (vsync may have paced it already).
    void Pace(int frameRate, bool presented);
    // Draws and presents the frame when its picture changed; true when it did.
    bool Show(bool screenshot);
    void ReportFrameRate(Clock::time_point now);
    void PrintStats() const;

    Options m_options;
    SdlWindow m_window;
    std::unique_ptr<SdlDrawListPlayer> m_player;
    SdlInput m_input;
    SdlClipboard m_clipboard;
    engine::DrawList m_list;
    engine::DrawList m_shown; // the list last presented
    bool m_redrawAll = true;  // the window's pixels are not (all) the last frame's
    bool m_screenshotFailed = false;
    std::vector<IntRect> m_areas; // what changed this frame, in bands
    std::vector<SDL_Rect> m_rects;
    std::filesystem::path m_dataFolder;
    bool m_quit = false;
    bool m_paused = false;
    std::chrono::steady_clock::time_point m_nextFrame;
    double m_idleSeconds = 0;
    std::chrono::steady_clock::time_point m_reportStart;
    long m_reportFrames = 0, m_reportPresented = 0;
    Timings m_timings;
};

} // namespace platform
