// The desktop game's command line (eggtower --help lists it), read into the app's
// options and checked as it is read. CLI11 stays inside DesktopOptions.cpp.
#pragma once

#include "platform/sdl/SdlApp.h"

#include <optional>

namespace eggtower {

// Nothing when the game should start; otherwise the exit status: 0 after --help (the
// usage printed), 2 after a bad option (one line naming it printed).
std::optional<int> ParseDesktopOptions(int argc, char** argv, platform::SdlApp::Options& options);

} // namespace eggtower
