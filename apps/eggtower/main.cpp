// The desktop game: the real scene in an SDL window. The store, the analytics file and
// the embedded backend's accounts live in the user's data folder
// ($XDG_DATA_HOME/eggtower, else ~/.local/share/eggtower). `eggtower --help` lists the
// options (--size, --frames, --screenshot, --stats ...).
#include "apps/eggtower/DesktopGame.h"
#include "apps/eggtower/DesktopOptions.h"
#include "engine/loop/Engine.h"
#include "platform/sdl/SdlApp.h"

int main(int argc, char** argv) {
    platform::SdlApp::Options options;
    if (auto exitCode = eggtower::ParseDesktopOptions(argc, argv, options)) return *exitCode;
    engine::Engine engine;
    platform::SdlApp app(options);
    if (int code = app.Open(engine)) return code;
    eggtower::DesktopGame game(app, engine);
    return game.Run();
}
