// What the game may ask of the device: screen size and safe area (pixels, origin at
// the bottom left), the platform kind, the device's identifier, whether this is a
// development build, and the screen-awake wish. The platform fills it in.
#pragma once

#include "engine/math/Vector.h"

#include <string>

namespace engine {

enum class PlatformKind { Editor, Desktop, Android, IOS, Web, Headless };

struct AppInfo {
    int screenWidth = 1080;
    int screenHeight = 1920;
    Rect safeArea{0, 0, 1080, 1920};
    PlatformKind platform = PlatformKind::Headless;
    std::string deviceId = "headless-device";
    bool developmentBuild = false;
    // Set by the game: keep the screen from dimming while the game runs.
    bool keepScreenAwake = false;
    // Set by the game: the platform may lower the frame rate after a while without
    // input (the game's time flows on as before).
    bool batterySaver = true;
    // Set by the game or the platform: the app has been asked to quit.
    bool quitRequested = false;
    // Set by the platform: screen pixels per point (a CSS pixel in the browser), so that
    // sizes meant for fingers come out the same on every screen density.
    float pixelsPerPoint = 1;
    // Set by the platform: the system asks for less motion on screen.
    bool prefersReducedMotion = false;
    // Set by the game: interface texts are drawn this many times their size (1 to 2),
    // each as large as its box lets it be.
    float textScale = 1;

    void SetScreenSize(int w, int h) {
        screenWidth = w;
        screenHeight = h;
        safeArea = {0, 0, static_cast<float>(w), static_cast<float>(h)};
    }
};

} // namespace engine
