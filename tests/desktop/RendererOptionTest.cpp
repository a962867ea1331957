// --renderer on the desktop's command line: auto, software or gpu override the measured
// drawing path (RendererChoiceTest); anything else is refused with status 2.
#include "apps/eggtower/DesktopOptions.h"
#include "platform/sdl/SdlApp.h"
#include "platform/sdlrenderer/SdlRendererChoice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace desktop::tests {
namespace {

// Each row goes through ParseDesktopOptions as a whole command line. An empty result means the
// options were accepted and `options` holds the choice; a value is the exit status to end with.
TEST(RendererChoice, TheRendererOptionTakesAutoSoftwareOrGpuAndNothingElse) {
    struct Case {
        std::vector<std::string> args;
        bool ok;
        platform::RendererPreference renderer;
    };
    using P = platform::RendererPreference;
    // A missing value is refused just like an unknown one. The Auto in the refused rows is only a
    // filler, since the renderer is compared only after a successful parse.
    const Case cases[] = {
        {{}, true, P::Auto},
        {{"--renderer", "software"}, true, P::Software},
        {{"--renderer", "gpu"}, true, P::Gpu},
        {{"--renderer", "auto"}, true, P::Auto},
        {{"--software"}, true, P::Software},
        {{"--renderer", "vulkan"}, false, P::Auto},
        {{"--renderer"}, false, P::Auto},
    };
    for (const Case& c : cases) {
        std::vector<std::string> words = {"eggtower"};
        words.insert(words.end(), c.args.begin(), c.args.end());
        // The pointers are taken only once `words` is complete: adding a string later could move
        // the others and leave argv dangling.
        std::vector<char*> argv;
        for (std::string& w : words)
            argv.push_back(w.data());
        platform::SdlApp::Options options;
        const auto exitCode = eggtower::ParseDesktopOptions(static_cast<int>(argv.size()), argv.data(), options);
        ASSERT_EQ(!exitCode.has_value(), c.ok) << words.back();
        if (!exitCode) EXPECT_EQ(options.window.renderer, c.renderer) << words.back();
        else EXPECT_EQ(*exitCode, 2);
    }
}

} // namespace
} // namespace desktop::tests
