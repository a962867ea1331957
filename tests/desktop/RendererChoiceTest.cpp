// Which drawing path the desktop takes: OpenGL that runs on the CPU is recognised by
// its renderer name (--renderer overrides the measured choice: RendererOptionTest).
#include "platform/sdlrenderer/SdlRendererChoice.h"

#include <gtest/gtest.h>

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

} // namespace
} // namespace desktop::tests
