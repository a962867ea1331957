// The browser host: fills the engine's AppInfo from the page (canvas size in device
// pixels, safe area, a device id kept in localStorage), takes pointer events, page
// visibility and focus from the page, and runs the frame loop on the browser's
// animation frames: Tick with the real frame delta, Draw, then one call that hands the
// whole draw list to the page's Canvas 2D replay. Paced to the game's target frame rate;
// with the game's battery saver on and no finger on the screen for a few seconds, at most
// 20 frames a second until the next touch, on a timer rather than on animation frames.
// A hidden or unloading page pauses the game and tells the engine it may end there (so
// the store is written at once).
#pragma once

#include "engine/loop/Engine.h"
#include "engine/render/DrawList.h"
#include "platform/web/PagePictures.h"
#include "platform/web/WebClipboard.h"

#include <functional>

namespace platform {

class WebApp {
public:
    WebApp();
    ~WebApp();
    WebApp(const WebApp&) = delete;
    WebApp& operator=(const WebApp&) = delete;

    // Fills the engine's AppInfo and audio device; build the scene after this.
    void Open(engine::Engine& engine);

    // Runs before each Tick (e.g. to run the ad network's due tasks).
    using FrameHook = std::function<void()>;
    // Starts the loop and returns; the browser calls back once per frame from now on.
    void Run(engine::Engine& engine, FrameHook beforeTick);

    // Called from the page (see the exported functions in WebApp.cpp).
    void OnPointer(int type, int id, float x, float y);
    void OnResize(int width, int height, float pixelRatio, float left, float top, float right, float bottom);
    void OnVisibility(bool hidden);
    void OnPageHide();
    void OnFocus(bool focused);
    // The system's reduced-motion setting, at start and on every change.
    void OnReducedMotion(bool reduce);
    void Frame();
    // The page's replay keeps a group picture (kept) or let it go (see PagePictures).
    void OnPicture(const PagePictures::Key& key, bool kept, float x0, float y0, float x1, float y1);
    void OnPicturesForgotten() { m_pictures.ForgetAll(); }
    // For tests: the last frame filled again with every group's commands, handed to the
    // page (the game not advanced).
    void FillWhole();

    static constexpr double kIdleAfterMs = 3000;
    // With no finger down for a while the page runs at 30 frames a second, as the desktop
    // does (20 would save a few points of a core at the cost of smooth walking).
    static constexpr int kIdleFrameRate = 30;
    static constexpr int kTimerBelowRate = 50; // frame rates below this run on a timer

private:
    void SetPaused(bool paused);
    int FrameRate(double now) const;
    void UpdateTiming(int rate);

    engine::Engine* m_engine = nullptr;
    WebClipboard m_clipboard;
    engine::DrawList m_list;
    PagePictures m_pictures;
    engine::DrawList m_wholeList; // see FillWhole
    FrameHook m_beforeTick;
    double m_lastFrame = 0;  // ms, the last frame that ran
    double m_lastVsync = 0;  // ms, the last animation frame the browser gave us
    double m_lastInput = 0;  // ms, the last pointer event
    int m_pointersDown = 0;
    bool m_paused = false;
    bool m_keptAwake = false;
    bool m_first = true;
    bool m_timed = false; // frames on a timer rather than on the browser's animation frames
    int m_timedRate = 0;
};

} // namespace platform
