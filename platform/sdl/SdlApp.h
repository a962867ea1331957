// The desktop host: opens the window, renderer and audio, fills the engine's AppInfo
// (screen size, platform, device id from the user's data folder), then runs the
// frame loop: SDL events → engine input and app notifications, Tick with the real
// frame delta, Draw, replay, present, paced to the game's target frame rate.
#pragma once

#include "engine/loop/Engine.h"
#include "engine/render/DrawList.h"
#include "platform/sdl/SdlDrawListPlayer.h"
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
public:
    struct Options {
        SdlWindow::Options window;
        // With frames > 0: run that many frames, save the screenshot (if a path is given) and quit.
        int frames = 0;
        std::filesystem::path screenshotPath;
        // > 0: every frame advances by this many seconds, as fast as it can (repeatable runs).
        float fixedDelta = 0;
        bool audio = true;
        bool stats = false; // print start-up and per-frame timings at exit
        // --server URL: the eggtower-server to use (remembered by the game); "embedded"
        // goes back to the in-process backend. Empty: as remembered.
        std::string server;
    };
    // Reads --screenshot PATH, --frames N, --size WxH, --fixed-delta S, --software,
    // --no-vsync, --no-audio, --stats, --help. Prints the problem (or the usage) and
    // returns nothing when the program should exit instead, with exitCode.
    static std::optional<Options> ParseOptions(int argc, char** argv, int& exitCode);

    explicit SdlApp(Options options);
    ~SdlApp();
    SdlApp(const SdlApp&) = delete;
    SdlApp& operator=(const SdlApp&) = delete;

    // Opens everything and fills the engine's AppInfo and audio device; build the
    // scene after this. Returns 0, or the exit code after printing one line saying
    // there is no display and how to run the headless game instead.
    int Open(engine::Engine& engine);

    // Runs until the window is closed, the game asks to quit, or the frame count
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

    struct Timings {
        double startupMs = 0; // program start (static initialisation) to the first presented frame
        long frames = 0;
        // Totals over the frames: CPU time of tick, draw-list fill and replay; wall time of present.
        double tickMs = 0, drawMs = 0, playMs = 0, presentMs = 0;
    };
    const Timings& GetTimings() const { return m_timings; }

private:
    void HandleEvent(const SDL_Event& e, engine::Engine& engine);
    void SetPaused(engine::Engine& engine, bool paused);
    void RefreshScreenSize(engine::Engine& engine);
    void Pace(int targetFrameRate);
    void PrintStats() const;

    Options m_options;
    SdlWindow m_window;
    std::unique_ptr<SdlDrawListPlayer> m_player;
    SdlInput m_input;
    engine::DrawList m_list;
    std::filesystem::path m_dataFolder;
    bool m_quit = false;
    bool m_paused = false;
    std::chrono::steady_clock::time_point m_nextFrame;
    Timings m_timings;
};

} // namespace platform
