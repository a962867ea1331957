// The desktop game in-process for tests: the SDL app on the dummy video driver with a
// fixed frame step, a store in memory, a scripted backend and ad network, and a
// timeline of things to do between frames (synthetic SDL mouse events, ad events,
// reading the picture back). Also the pixel measures the tests judge pictures by,
// and a temporary data folder.
#pragma once

#include "engine/loop/Engine.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/store/MemoryStorage.h"
#include "engine/store/PreferencesStore.h"
#include "engine/ui/RectTransform.h"
#include "game/core/Settings.h"
#include "game/scene/GameSession.h"
#include "platform/posix/SodiumAuthenticator.h"
#include "platform/sdl/SdlApp.h"
#include "sdk/ads/ScriptedAdNetwork.h"
#include "sdk/backend/ScriptedBackend.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include "tests/support/TempFolder.h"

#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace desktop::tests {

using testing_support::TempFolder;

// A rectangle in window pixels, origin at the top left.
struct PixelRect {
    int x0, y0, x1, y1; // x1, y1 exclusive
    int Width() const { return x1 - x0; }
    int Height() const { return y1 - y0; }
    // Shrunk by a margin on every side (positive) so that edges and outlines stay out.
    PixelRect Inset(int m) const { return {x0 + m, y0 + m, x1 - m, y1 - m}; }
};

// A frame read back from the window: 0x00RRGGBB, row by row from the top.
struct Picture {
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;

    uint32_t At(int x, int y) const {
        return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + x];
    }

    static int Distance(uint32_t a, uint32_t b) {
        int d = 0;
        for (int shift : {16, 8, 0})
            d = std::max(d, std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)));
        return d;
    }
    template <typename Test> double Fraction(PixelRect r, Test test) const {
        r = Clip(r);
        long hits = 0, all = 0;
        for (int y = r.y0; y < r.y1; ++y)
            for (int x = r.x0; x < r.x1; ++x, ++all)
                if (test(x, y)) ++hits;
        return all ? static_cast<double>(hits) / static_cast<double>(all) : 0.0;
    }
    // Share of the rectangle's pixels within `tolerance` (per channel) of a colour.
    double FractionNear(PixelRect r, uint32_t rgb, int tolerance = 12) const {
        return Fraction(r, [&](int x, int y) { return Distance(At(x, y), rgb) <= tolerance; });
    }
    // Share of the rectangle's pixels that differ from another picture by more than `tolerance`.
    double FractionChanged(const Picture& other, PixelRect r, int tolerance = 24) const {
        return Fraction(r, [&](int x, int y) { return Distance(At(x, y), other.At(x, y)) > tolerance; });
    }
    // Mean brightness, 0..255.
    double Brightness(PixelRect r) const {
        r = Clip(r);
        double sum = 0;
        long n = 0;
        for (int y = r.y0; y < r.y1; ++y)
            for (int x = r.x0; x < r.x1; ++x, ++n) {
                const uint32_t p = At(x, y);
                sum += 0.299 * ((p >> 16) & 0xff) + 0.587 * ((p >> 8) & 0xff) + 0.114 * (p & 0xff);
            }
        return n ? sum / static_cast<double>(n) : 0.0;
    }
    PixelRect Clip(PixelRect r) const {
        return {std::clamp(r.x0, 0, width), std::clamp(r.y0, 0, height), std::clamp(r.x1, 0, width),
                std::clamp(r.y1, 0, height)};
    }
};

class DesktopRun {
public:
    static constexpr float kFrameSeconds = 0.05f;
    static constexpr int kWidth = 540, kHeight = 960;

    // The app is opened and the scene built over a store holding `preset`.
    explicit DesktopRun(const std::function<void(engine::PreferencesStore&)>& preset = {}, int width = kWidth,
                        int height = kHeight) {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("XDG_DATA_HOME", m_data.Path().c_str(), 1); // the device id is kept there
        platform::SdlApp::Options options;
        options.window.width = width;
        options.window.height = height;
        options.fixedDelta = kFrameSeconds;
        options.audio = false;
        options.frames = 2000; // a bound in case a timeline forgets to end
        m_app = std::make_unique<platform::SdlApp>(options);
        m_opened = m_app->Open(m_engine) == 0;
        m_store = std::make_unique<engine::PreferencesStore>(
            std::make_unique<engine::MemoryStorage>(),
            std::make_shared<platform::SodiumAuthenticator>(game::Settings::Get().storeKey));
        if (preset) preset(*m_store);
        m_engine.SetStore(m_store.get());
        m_backend = std::make_unique<sdk::ScriptedBackend>(m_engine.Queue());
        m_ads = std::make_shared<sdk::ScriptedAdNetwork>();
        if (m_opened)
            m_session = std::make_unique<game::GameSession>(
                m_engine, game::GameSession::Options{m_ads, m_backend.get()});
    }
    ~DesktopRun() {
        m_session.reset();
        m_engine.SetStore(nullptr);
        m_app.reset();
    }
    DesktopRun(const DesktopRun&) = delete;
    DesktopRun& operator=(const DesktopRun&) = delete;

    bool Opened() const { return m_opened && m_session; }
    engine::Engine& Engine() { return m_engine; }
    game::GameSession& Session() { return *m_session; }
    sdk::ScriptedAdNetwork& Ads() { return *m_ads; }
    sdk::ScriptedBackend& Backend() { return *m_backend; }
    engine::PreferencesStore& Store() { return *m_store; }
    platform::SdlApp& App() { return *m_app; }

    // Runs `action` after the frame with this number (from 1) has been presented.
    void At(int frame, std::function<void()> action) { m_timeline.emplace(frame, std::move(action)); }
    // Reads the picture of that frame into `into`.
    void ReadAt(int frame, Picture& into) {
        At(frame, [this, &into] { EXPECT_TRUE(m_app->ReadPixels(into.pixels, into.width, into.height)); });
    }
    // Runs the app until the last action of the timeline has run; returns Run's code.
    int Play() {
        const int last = m_timeline.empty() ? 1 : m_timeline.rbegin()->first;
        return m_app->Run(m_engine, [this, last](int frame) {
            m_backend->AdvanceTime(std::chrono::milliseconds(static_cast<int64_t>(kFrameSeconds * 1000)));
            auto [from, to] = m_timeline.equal_range(frame);
            for (auto it = from; it != to; ++it)
                it->second();
            if (frame >= last) m_app->RequestQuit();
        });
    }

    // --- where things are on the screen -----------------------------------------------

    engine::GameObject& Find(const std::string& name) {
        engine::GameObject* go = m_session->GetScene().Find(name);
        if (!go) throw std::runtime_error("no object named " + name);
        return *go;
    }

    // The window's height in pixels, as the game sees it now.
    static int Height() { return engine::Engine::Current().App().screenHeight; }

    // An interface element's rectangle in window pixels.
    static PixelRect ScreenRect(const engine::RectTransform& rt) {
        const engine::Rect r = rt.CanvasRect();
        const float s = rt.CanvasScale();
        return {static_cast<int>(std::lround(r.x * s)), Height() - static_cast<int>(std::lround(r.YMax() * s)),
                static_cast<int>(std::lround(r.XMax() * s)),
                Height() - static_cast<int>(std::lround(r.y * s))};
    }
    // A box on the ground (world x, z extents around a centre) in window pixels.
    static PixelRect ScreenRect(engine::Vec3 center, float halfX, float halfZ) {
        engine::Camera* cam = engine::Camera::Main();
        const engine::Vec2 lo = cam->WorldToScreenPoint(center + engine::Vec3{-halfX, 0, -halfZ});
        const engine::Vec2 hi = cam->WorldToScreenPoint(center + engine::Vec3{halfX, 0, halfZ});
        return {static_cast<int>(std::lround(lo.x)), Height() - static_cast<int>(std::lround(hi.y)),
                static_cast<int>(std::lround(hi.x)), Height() - static_cast<int>(std::lround(lo.y))};
    }
    // The window point a player clicks for a control: the centre of an interface
    // element, or where the camera shows a world object.
    static engine::Vec2 WindowPoint(engine::GameObject& go) {
        if (auto* rt = go.GetComponent<engine::RectTransform>()) {
            const PixelRect r = ScreenRect(*rt);
            return {(r.x0 + r.x1) / 2.0f, (r.y0 + r.y1) / 2.0f};
        }
        const engine::Vec2 p = engine::Camera::Main()->WorldToScreenPoint(go.GetTransform().Position());
        return {p.x, Height() - p.y};
    }

    // --- input ----------------------------------------------------------------------

    // The left mouse button going down or up at a window point, as SDL reports it.
    static void MouseButton(bool down, engine::Vec2 at) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = static_cast<Sint32>(std::lround(at.x));
        e.button.y = static_cast<Sint32>(std::lround(at.y));
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    // A left click at a window point: press and release.
    static void Click(engine::Vec2 at) {
        MouseButton(true, at);
        MouseButton(false, at);
    }
    void Click(const std::string& name) { Click(WindowPoint(Find(name))); }
    // A window event of SDL's (minimised, restored ...), as the window system sends it.
    static void WindowEvent(SDL_WindowEventID what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = static_cast<Uint8>(what);
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }

private:
    TempFolder m_data;
    engine::Engine m_engine;
    std::unique_ptr<platform::SdlApp> m_app;
    bool m_opened = false;
    std::unique_ptr<engine::PreferencesStore> m_store;
    std::unique_ptr<sdk::ScriptedBackend> m_backend;
    std::shared_ptr<sdk::ScriptedAdNetwork> m_ads;
    std::unique_ptr<game::GameSession> m_session;
    std::multimap<int, std::function<void()>> m_timeline;
};

} // namespace desktop::tests
