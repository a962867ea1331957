#include "platform/web/WebApp.h"

#include "engine/input/Input.h"
#include "platform/web/WebAudioDevice.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace platform {

namespace {

WebApp* g_app = nullptr; // the page's callbacks reach the one running app through it

// The draw list's command layout as the page's replay reads it.
static_assert(sizeof(engine::DrawCommand) == 76);
static_assert(offsetof(engine::DrawCommand, fill) == 4);
static_assert(offsetof(engine::DrawCommand, stroke) == 20);
static_assert(offsetof(engine::DrawCommand, strokeWidth) == 36);
static_assert(offsetof(engine::DrawCommand, x) == 40);
static_assert(offsetof(engine::DrawCommand, fontSize) == 64);
static_assert(offsetof(engine::DrawCommand, first) == 68);
static_assert(offsetof(engine::DrawCommand, count) == 72);
static_assert(sizeof(engine::Vec2) == 8);

EM_JS(void, egg_page_start, (), { EggTower.page.start(Module); });
EM_JS(void, egg_keep_awake, (int on), { EggTower.page.keepAwake(on != 0); });
// A malloc'ed copy of the device id the page keeps.
EM_JS(char*, egg_device_id, (), {
    var id = EggTower.page.deviceId();
    var size = lengthBytesUTF8(id) + 1;
    var out = _malloc(size);
    stringToUTF8(id, out, size);
    return out;
});
// Replays the frame; returns the time it took in ms. tickMs and fillMs go to the page's frame statistics.
EM_JS(double, egg_replay,
      (const void* commands, int count, const void* points, const char* text, double tickMs, double fillMs), {
          return EggTower.replay(HEAPU8.buffer, commands, count, points, text, tickMs, fillMs);
      });
// For tests: the last frame with every group's commands (see WebApp::FillWhole).
EM_JS(void, egg_take_whole, (const void* commands, int count, const void* points, const char* text), {
    EggTower.takeWhole(HEAPU8.buffer, commands, count, points, text);
});

} // namespace

extern "C" {
EMSCRIPTEN_KEEPALIVE void egg_pointer(int type, int id, float x, float y) {
    if (g_app) g_app->OnPointer(type, id, x, y);
}
EMSCRIPTEN_KEEPALIVE void egg_resize(int width, int height, float ratio, float left, float top, float right,
                                     float bottom) {
    if (g_app) g_app->OnResize(width, height, ratio, left, top, right, bottom);
}
EMSCRIPTEN_KEEPALIVE void egg_visibility(int hidden) {
    if (g_app) g_app->OnVisibility(hidden != 0);
}
EMSCRIPTEN_KEEPALIVE void egg_pagehide() {
    if (g_app) g_app->OnPageHide();
}
EMSCRIPTEN_KEEPALIVE void egg_focus(int focused) {
    if (g_app) g_app->OnFocus(focused != 0);
}
EMSCRIPTEN_KEEPALIVE void egg_reduced_motion(int reduce) {
    if (g_app) g_app->OnReducedMotion(reduce != 0);
}
// The words of the group command that pick a picture (key, tint, scale, mirroring, see
// PagePictures), and its box in the group's frame while kept.
EMSCRIPTEN_KEEPALIVE void egg_picture_kept(uint32_t key, uint32_t tint0, uint32_t tint1, uint32_t tint2,
                                           uint32_t tint3, uint32_t scale, uint32_t mirror, int kept, float x0,
                                           float y0, float x1, float y1) {
    if (g_app) g_app->OnPicture({key, tint0, tint1, tint2, tint3, scale, mirror}, kept != 0, x0, y0, x1, y1);
}
EMSCRIPTEN_KEEPALIVE void egg_pictures_forgotten() {
    if (g_app) g_app->OnPicturesForgotten();
}
EMSCRIPTEN_KEEPALIVE void egg_fill_whole() {
    if (g_app) g_app->FillWhole();
}
}

WebApp::WebApp() {
    g_app = this;
    m_list.SetKeptPictures(&m_pictures);
}

WebApp::~WebApp() {
    if (g_app == this) g_app = nullptr;
}

void WebApp::Open(engine::Engine& engine) {
    m_engine = &engine;
    engine::AppInfo& app = engine.App();
    app.platform = engine::PlatformKind::Web;
    char* id = egg_device_id();
    app.deviceId = id;
    std::free(id);
#ifdef EGG_DEVELOPMENT_BUILD
    app.developmentBuild = true;
#else
    app.developmentBuild = false;
#endif
    engine.SetAudioDevice(std::make_unique<WebAudioDevice>());
    engine.SetClipboard(&m_clipboard);
    egg_page_start(); // reports the canvas size at once, and the pointer and page events from now on
}

void WebApp::OnPointer(int type, int id, float x, float y) {
    if (!m_engine || m_paused) return;
    engine::Input& input = m_engine->GetInput();
    m_lastInput = emscripten_get_now();
    if (type == 0) {
        ++m_pointersDown;
        UpdateTiming(FrameRate(m_lastInput));
    }
    if (type == 2 && m_pointersDown > 0) --m_pointersDown;
    // The page gives device pixels from the top left; the engine counts from the bottom left.
    const engine::Vec2 p{x, static_cast<float>(m_engine->App().screenHeight) - y};
    if (type == 0)
        input.PointerDown(id, p);
    else if (type == 1)
        input.PointerMove(id, p);
    else
        input.PointerUp(id, p);
}

void WebApp::OnResize(int width, int height, float pixelRatio, float left, float top, float right, float bottom) {
    if (!m_engine || width <= 0 || height <= 0) return;
    engine::AppInfo& app = m_engine->App();
    if (pixelRatio > 0 && pixelRatio < 16) app.pixelsPerPoint = pixelRatio;
    if (app.screenWidth != width || app.screenHeight != height) app.SetScreenSize(width, height);
    // The safe area in pixels with its origin at the bottom left.
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    const float l = std::clamp(left, 0.0f, w), r = std::clamp(right, 0.0f, w - l);
    const float t = std::clamp(top, 0.0f, h), b = std::clamp(bottom, 0.0f, h - t);
    app.safeArea = {l, b, w - l - r, h - t - b};
}

void WebApp::OnReducedMotion(bool reduce) {
    if (m_engine) m_engine->App().prefersReducedMotion = reduce;
}

void WebApp::SetPaused(bool paused) {
    if (!m_engine || m_paused == paused) return;
    m_paused = paused;
    m_engine->NotifyPause(paused);
    if (paused) m_engine->NotifyMayEnd(); // a hidden page may be closed without another word
    m_first = true; // the time away is not one long frame
}

void WebApp::OnVisibility(bool hidden) {
    SetPaused(hidden);
}

void WebApp::OnPageHide() {
    // The page may be frozen or closed without another chance.
    SetPaused(true);
    if (m_engine) m_engine->NotifyMayEnd();
}

void WebApp::OnPicture(const PagePictures::Key& key, bool kept, float x0, float y0, float x1, float y1) {
    if (kept)
        m_pictures.Keep(key, x0, y0, x1, y1);
    else
        m_pictures.Forget(key);
}

void WebApp::FillWhole() {
    if (!m_engine) return;
    m_engine->Draw(m_wholeList);
    const auto& commands = m_wholeList.Commands();
    egg_take_whole(commands.data(), static_cast<int>(commands.size()), m_wholeList.PointData(), m_wholeList.TextData());
}

void WebApp::OnFocus(bool focused) {
    if (m_engine) m_engine->NotifyFocus(focused);
}

void WebApp::Run(engine::Engine& engine, FrameHook beforeTick) {
    m_engine = &engine;
    m_beforeTick = std::move(beforeTick);
    emscripten_set_main_loop([] { if (g_app) g_app->Frame(); }, 0, false);
}

int WebApp::FrameRate(double now) const {
    const int target = m_engine->GetTime().TargetFrameRate() > 0 ? m_engine->GetTime().TargetFrameRate() : 60;
    if (m_engine->App().batterySaver && m_pointersDown == 0 && now - m_lastInput > kIdleAfterMs) return std::min(target, kIdleFrameRate);
    return target;
}

void WebApp::UpdateTiming(int rate) {
    // Each animation frame costs the browser work even when the game skips it, so a frame
    // rate below the display's runs on a timer, and goes back to animation frames at once
    // when a finger comes down.
    const bool timed = rate < kTimerBelowRate;
    if (timed == m_timed && (!timed || rate == m_timedRate)) return;
    m_timed = timed;
    m_timedRate = rate;
    if (timed)
        emscripten_set_main_loop_timing(EM_TIMING_SETTIMEOUT, 1000 / std::max(1, rate));
    else
        emscripten_set_main_loop_timing(EM_TIMING_RAF, 1);
}

void WebApp::Frame() {
    if (!m_engine || m_paused) return;
    const double now = emscripten_get_now();
    const int rate = FrameRate(now);
    const double period = 1000.0 / std::max(1, rate);
    UpdateTiming(rate);
    // A display faster than the target: skip animation frames until a period has passed
    // (with half a refresh of slack, so 60 Hz displays run every frame).
    const double refresh = m_lastVsync > 0 ? now - m_lastVsync : period;
    m_lastVsync = now;
    if (!m_first && now - m_lastFrame < period - refresh / 2) return;
    const float delta = m_first ? static_cast<float>(period / 1000.0) : static_cast<float>((now - m_lastFrame) / 1000.0);
    m_lastFrame = now;
    m_first = false;

    if (m_beforeTick) m_beforeTick();
    const double start = emscripten_get_now();
    m_engine->Tick(delta);
    const double ticked = emscripten_get_now();
    if (m_engine->App().keepScreenAwake != m_keptAwake) {
        m_keptAwake = m_engine->App().keepScreenAwake;
        egg_keep_awake(m_keptAwake ? 1 : 0);
    }
    m_engine->Draw(m_list);
    const double drawn = emscripten_get_now();
    const auto& commands = m_list.Commands();
    egg_replay(commands.data(), static_cast<int>(commands.size()), m_list.PointData(), m_list.TextData(),
               ticked - start, drawn - ticked);
    if (m_engine->App().quitRequested) {
        m_engine->NotifyQuit();
        m_engine->NotifyMayEnd();
        emscripten_cancel_main_loop();
    }
}

} // namespace platform
