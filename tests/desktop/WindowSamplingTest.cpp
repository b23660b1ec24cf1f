// A window's frame is multisampled on a GPU and single-sampled on a software renderer (whose
// edges the shaders smooth), by the GL renderer's name, unless told otherwise.
#ifdef TESSALINE_HAS_DESKTOP
#include <gtest/gtest.h>

#include "tests/desktop/VideoDriverSkip.h"

#include <string>

#include "platform/sdl/SdlBackend.h"
#include "tests/desktop/OffscreenOptions.h"

namespace {

TEST(WindowSampling, TheRenderersNameSaysWhetherItRunsOnTheCpu) {
    struct Case {
        const char* renderer;
        bool software;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Software Rasterizer", true},
        {"Google SwiftShader", true},
        {"ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device (Subzero) (0x0000C0DE)), SwiftShader driver)", true},
        {"Microsoft Basic Render Driver", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
        {"NVIDIA GeForce GTX 1080/PCIe/SSE2", false},
        {"Adreno (TM) 640", false},
        {"Mali-G78", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SdlBackend::SoftwareRenderer(c.renderer), c.software)
            << "renderer \"" << c.renderer << "\": expected " << (c.software ? "software" : "hardware");
}

// SDL's offscreen driver stands in for the display; its renderer here is the CPU's.
TEST(WindowSampling, AWindowLeftToChooseFollowsItsRendererAndAnAskedCountIsKept) {
    for (int asked : {-1, 0, 4}) {
        SdlBackend backend;
        SdlBackend::Options o = OffscreenOptions(120, 200);
        o.offscreen = false;
        o.samples = asked;
        OPEN_OR_SKIP(backend, o);
        int expected = asked >= 0 ? asked : SdlBackend::SoftwareRenderer(backend.renderer()) ? 0 : 4;
        EXPECT_EQ(backend.samples(), expected) << "asked for " << asked << " on " << backend.renderer();
    }
}

}  // namespace
#endif
