// Which drawing path the desktop takes: OpenGL that runs on the CPU is recognised by
// its renderer name, and --renderer overrides the measured choice.
#include "apps/CommandLine.h"
#include "apps/eggtower/DesktopGame.h"
#include "platform/sdl/SdlApp.h"
#include "platform/sdlrenderer/SdlRendererChoice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace desktop::tests {
namespace {

TEST(RendererChoice, OpenGlOnTheCpuIsToldApartFromAGpuByItsName) {
    struct Case {
        const char* glRenderer;
        bool cpu;
    };
    const Case cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Mesa DRI swrast", true},
        {"Software Rasterizer", true},
        {"Google SwiftShader", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0)", false},
        {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::IsSoftwareGl(c.glRenderer), c.cpu) << c.glRenderer;
}

TEST(RendererChoice, TheRendererOptionTakesAutoSoftwareOrGpuAndNothingElse) {
    struct Case {
        std::vector<std::string> args;
        bool ok;
        platform::RendererPreference renderer;
    };
    using P = platform::RendererPreference;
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
        std::vector<char*> argv;
        for (std::string& w : words)
            argv.push_back(w.data());
        CLI::App cli("eggtower", "eggtower");
        platform::SdlApp::Options options;
        eggtower::DesktopGame::AddOptions(cli, options);
        const auto exitCode = apps::ParseCommandLine(cli, static_cast<int>(argv.size()), argv.data());
        ASSERT_EQ(!exitCode.has_value(), c.ok) << words.back();
        if (!exitCode) EXPECT_EQ(options.window.renderer, c.renderer) << words.back();
        else EXPECT_EQ(*exitCode, 2);
    }
}

} // namespace
} // namespace desktop::tests
