#include "platform/sdl/SdlApp.h"

#include "engine/input/EventSystem.h"
#include "engine/log/Log.h"
#include "platform/sdl/SdlAudioDevice.h"
#include "platform/sdl/UserDataFolder.h"

#include <signal.h>
#include <sys/resource.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

namespace platform {

namespace {

// Taken during static initialisation, as close to the program's start as we can see.
const std::chrono::steady_clock::time_point kProgramStart = std::chrono::steady_clock::now();

// Set by SIGTERM, SIGINT or SIGHUP (the session ending, a kill, Ctrl-C): the loop ends
// as a closed window does, so the game hears its quit and saves.
volatile sig_atomic_t g_quitSignal = 0;

void OnQuitSignal(int) { g_quitSignal = 1; }

void CatchQuitSignals() {
    g_quitSignal = 0;
    struct sigaction action {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaction(signal, &action, nullptr);
}

// CPU time of this thread: what a frame costs, whatever else the machine is doing.
double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

} // namespace

SdlApp::SdlApp(Options options) : m_options(std::move(options)) {}

SdlApp::~SdlApp() {
    m_player.reset(); // textures before the renderer
}

int SdlApp::Open(engine::Engine& engine) {
    std::string error;
    if (!m_window.Open(m_options.window, error)) {
        std::fprintf(stderr,
                     "No display is available (%s); run the game headless instead: "
                     "build/release/apps/eggtower-sim docs/scenarios/new-game.txt\n",
                     error.c_str());
        return 3;
    }
    m_player = m_window.Renderer() ? std::make_unique<SdlDrawListPlayer>(m_window.Renderer())
                                   : std::make_unique<SdlDrawListPlayer>(m_window.Window());

    engine::AppInfo& app = engine.App();
    app.platform = engine::PlatformKind::Desktop;
    m_dataFolder = UserDataFolder();
    app.deviceId = LoadOrCreateDeviceId(m_dataFolder);
#ifdef EGG_DEVELOPMENT_BUILD
    app.developmentBuild = true;
#else
    app.developmentBuild = false;
#endif
    RefreshScreenSize(engine);
    if (m_options.audio) engine.SetAudioDevice(std::make_unique<SdlAudioDevice>());
    engine.SetClipboard(&m_clipboard);
    // After SDL's own start-up, which would turn only SIGTERM and SIGINT into a quit event.
    CatchQuitSignals();
    return 0;
}

void SdlApp::RefreshScreenSize(engine::Engine& engine) {
    int w = 0, h = 0;
    m_window.OutputSize(w, h);
    if (w <= 0 || h <= 0) return; // minimised windows may report nothing
    engine::AppInfo& app = engine.App();
    if (app.screenWidth != w || app.screenHeight != h) app.SetScreenSize(w, h);
    float sx = 1, sy = 1;
    m_window.PixelsPerPoint(sx, sy);
    m_input.SetViewport(sx, sy, w, h);
}

void SdlApp::SetPaused(engine::Engine& engine, bool paused) {
    if (m_paused == paused) return;
    m_paused = paused;
    if (paused) m_input.ReleaseAll(engine.GetInput());
    engine.NotifyPause(paused);
}

void SdlApp::HandleEvent(const SDL_Event& e, engine::Engine& engine) {
    if (m_input.Handle(e, engine.GetInput())) {
        m_idleSeconds = 0;
        return;
    }
    switch (e.type) {
    case SDL_QUIT:
        m_quit = true;
        break;
    case SDL_RENDER_DEVICE_RESET: // the renderer's textures are gone
        m_player->Texts().Clear();
        break;
    case SDL_APP_WILLENTERBACKGROUND:
        SetPaused(engine, true);
        break;
    case SDL_APP_DIDENTERFOREGROUND:
        SetPaused(engine, false);
        break;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            m_quit = true;
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            SetPaused(engine, true);
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
            SetPaused(engine, false);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            m_idleSeconds = 0;
            engine.NotifyFocus(true);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            m_input.ReleaseAll(engine.GetInput());
            engine.NotifyFocus(false);
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            RefreshScreenSize(engine);
            m_redrawAll = true;
            break;
        case SDL_WINDOWEVENT_EXPOSED: // the window system lost what was shown
            m_redrawAll = true;
            break;
        default:
            break;
        }
        break;
    default:
        break;
    }
}

int SdlApp::FrameRate(engine::Engine& engine) const {
    const int target = engine.GetTime().TargetFrameRate();
    const int fps = target > 0 ? target : 60;
    const bool idle = m_idleSeconds >= kSaverIdleSeconds;
    return engine.App().batterySaver && idle ? std::min(fps, kSaverFrameRate) : fps;
}

void SdlApp::Pace(int frameRate, bool presented) {
    if (m_options.fixedDelta > 0) return; // repeatable runs go as fast as they can
    const int refresh = m_window.RefreshRate();
    // A display refreshing no faster than asked already paced us through vsync.
    if (presented && m_window.VsyncActive() && refresh > 0 && refresh <= frameRate + 1) {
        m_nextFrame = Clock::now();
        return;
    }
    const auto period =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / frameRate));
    const auto now = Clock::now();
    m_nextFrame += period;
    if (m_nextFrame < now - period) m_nextFrame = now; // fell behind: do not race to catch up
    if (m_nextFrame <= now) return;
    if (frameRate < 60) {
        // Slowed down to save power: any input (any event) ends the wait, so the game
        // answers at once and the next frame is back at full rate.
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(m_nextFrame - now).count();
        if (SDL_WaitEventTimeout(nullptr, static_cast<int>(ms)) == 1) m_nextFrame = Clock::now();
        return;
    }
    std::this_thread::sleep_until(m_nextFrame);
}

bool SdlApp::Show(bool screenshot) {
    // Bands of the screen redrawn apart: changes spread over it (chickens on every
    // floor) leave most of each band alone. (Cutting them into columns as well measured
    // dearer: each shape across a cell's edge is drawn again for every cell it touches.)
    constexpr int kBands = 8;
    const FrameDamage::Change change = m_redrawAll || screenshot
                                           ? FrameDamage::Change::All
                                           : FrameDamage::Compare(m_shown, m_list, kBands, m_areas);
    if (change == FrameDamage::Change::None) return false;
    // A renderer's back buffer holds nothing to build on: it is always drawn whole.
    const bool partial = change == FrameDamage::Change::Area && m_player->Software();
    if (partial) {
        m_rects.clear();
        for (const IntRect& area : m_areas)
            m_rects.push_back({area.x, area.y, area.w, area.h});
        m_player->PlayFrame(m_list, m_areas);
    } else {
        m_player->PlayFrame(m_list);
    }
    if (screenshot) {
        // Read back before presenting: the back buffer is undefined afterwards.
        if (m_window.SaveScreenshot(m_options.screenshotPath))
            engine::Log::Info("Saved the screenshot " + m_options.screenshotPath.string());
        else
            m_screenshotFailed = true;
    }
    if (partial) {
        m_window.Present(m_rects.data(), static_cast<int>(m_rects.size()));
        ++m_timings.partial;
    } else {
        m_window.Present();
    }
    m_shown = m_list; // keeps its storage: no allocation in a steady frame
    m_redrawAll = false;
    ++m_timings.presented;
    return true;
}

void SdlApp::ReportFrameRate(Clock::time_point now) {
    const double seconds = std::chrono::duration<double>(now - m_reportStart).count();
    if (seconds < 10) return;
    std::printf("frame rate: %.1f fps, %.1f presented per second\n",
                static_cast<double>(m_timings.frames - m_reportFrames) / seconds,
                static_cast<double>(m_timings.presented - m_reportPresented) / seconds);
    std::fflush(stdout);
    m_reportStart = now;
    m_reportFrames = m_timings.frames;
    m_reportPresented = m_timings.presented;
}

int SdlApp::Run(engine::Engine& engine, const FrameHook& onFrame) {
    if (!m_window.IsOpen()) return 3;
    engine::AppInfo& app = engine.App();
    int frame = 0;
    Clock::time_point last = Clock::now();
    m_nextFrame = m_reportStart = last;
    m_idleSeconds = 0;
    m_redrawAll = true;
    bool first = true;
    while (!m_quit) {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            HandleEvent(e, engine);
        if (g_quitSignal) m_quit = true;
        if (m_quit) break;
        if (m_paused) { // minimised: the game is paused and nothing is drawn
            SDL_WaitEventTimeout(nullptr, 100);
            last = Clock::now();
            m_redrawAll = true;
            continue;
        }
        RefreshScreenSize(engine);

        const Clock::time_point start = Clock::now();
        const double cpuStart = ThreadCpuMs();
        float delta = m_options.fixedDelta;
        if (delta <= 0) {
            const int fps = engine.GetTime().TargetFrameRate();
            delta = first ? 1.0f / static_cast<float>(fps > 0 ? fps : 60)
                          : std::chrono::duration<float>(start - last).count();
        }
        last = start;
        m_idleSeconds += delta;
        m_input.EndOfEvents(engine.GetInput(), engine.Events().DragThreshold(), delta);
        engine.Tick(delta);
        const double cpuTicked = ThreadCpuMs();
        m_window.SetKeepAwake(app.keepScreenAwake);
        if (app.quitRequested) break;

        engine.Draw(m_list);
        const double cpuDrawn = ThreadCpuMs();
        ++frame;
        const bool lastFrame = m_options.frames > 0 && frame >= m_options.frames;
        const Clock::time_point showing = Clock::now();
        const bool presented = Show(lastFrame && !m_options.screenshotPath.empty());
        const Clock::time_point shown = Clock::now();

        if (first)
            m_timings.startupMs = std::chrono::duration<double, std::milli>(shown - kProgramStart).count();
        first = false;
        ++m_timings.frames;
        m_timings.tickMs += cpuTicked - cpuStart;
        m_timings.drawMs += cpuDrawn - cpuTicked;
        m_timings.playMs += ThreadCpuMs() - cpuDrawn;
        m_timings.presentMs += std::chrono::duration<double, std::milli>(shown - showing).count();
        if (m_options.stats) ReportFrameRate(shown);

        if (onFrame) onFrame(frame);
        if (lastFrame) break;
        Pace(FrameRate(engine), presented);
    }
    engine.NotifyQuit();
    if (m_options.stats) PrintStats();
    return m_screenshotFailed ? 1 : 0;
}

bool SdlApp::SaveScreenshot(const std::filesystem::path& path) {
    if (!m_window.IsOpen()) return false;
    m_player->Play(m_list);
    return m_window.SaveScreenshot(path);
}

bool SdlApp::ReadPixels(std::vector<uint32_t>& xrgb, int& width, int& height) {
    width = height = 0;
    if (!m_window.IsOpen()) return false;
    m_player->Play(m_list);
    return m_window.ReadPixels(xrgb, width, height);
}

void SdlApp::PrintStats() const {
    const Timings& t = m_timings;
    const double n = t.frames > 0 ? static_cast<double>(t.frames) : 1.0;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const SoftwareDrawListPlayer* software = m_player->SoftwarePlayer();
    const GroupPictureCache* pictures = software ? &software->Pictures() : nullptr;
    std::printf(
        "start-up to first frame: %.1f ms; %ld frames (%ld presented, %ld of them redrawn in part); CPU per "
        "frame: tick %.3f ms, draw list %.3f ms, replay and present %.3f ms; replay and present (wall) %.3f "
        "ms; peak memory %.1f MB; renderer %s; text cache %zu labels, %llu renders; pictures %zu kept, %lld drawn, %d drops\n",
        t.startupMs, t.frames, t.presented, t.partial, t.tickMs / n, t.drawMs / n, t.playMs / n,
        t.presentMs / n,
        static_cast<double>(usage.ru_maxrss) / 1024.0,
        m_window.SoftwareRenderer() ? "software" : "accelerated", m_player->Texts().Size(),
        static_cast<unsigned long long>(m_player->Texts().Renders()), pictures ? pictures->Pictures() : size_t{0},
        pictures ? pictures->Added() : 0LL, pictures ? pictures->Drops() : 0);
}

} // namespace platform
