// The desktop game: the real scene in an SDL window. The store, the analytics file and
// the embedded backend's accounts live in the user's data folder
// ($XDG_DATA_HOME/eggtower, else ~/.local/share/eggtower). See platform/sdl/SdlApp.h
// for the options (--size, --frames, --screenshot, --stats ...).
#include "apps/eggtower/DesktopGame.h"
#include "engine/loop/Engine.h"
#include "platform/sdl/SdlApp.h"

int main(int argc, char** argv) {
    int exitCode = 0;
    auto options = platform::SdlApp::ParseOptions(argc, argv, exitCode);
    if (!options) return exitCode;
    engine::Engine engine;
    platform::SdlApp app(*options);
    if (int code = app.Open(engine)) return code;
    eggtower::DesktopGame game(app, engine);
    return game.Run();
}
