// Why the desktop backend could not open, told apart: what the machine lacks (a video driver, its
// OpenGL ES library, an OpenGL ES 3.0 context) from a shader or program of our own; and a test
// that needs the backend skips only for want of a video driver, and never in CI.
#ifdef TESSALINE_HAS_DESKTOP
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <string>

#include "platform/gles/GlProgram.h"
#include "platform/sdl/SdlBackend.h"
#include "tests/Driver.h"
#include "tests/TestSession.h"
#include "tests/desktop/OffscreenOptions.h"
#include "tests/desktop/VideoDriverSkip.h"

namespace {

using Failure = SdlBackend::Failure;

// The words of every kind but `kind`: a message says one kind only.
std::string OtherKindIn(const std::string& message, Failure kind) {
    for (Failure other : {Failure::NoDriver, Failure::NoSurface, Failure::NoContext, Failure::Program, Failure::Assets})
        if (other != kind && message.find(SdlBackend::Describe(other)) != std::string::npos)
            return SdlBackend::Describe(other);
    return "";
}

// The game's binary, taken away what it runs on the way a machine lacks it.
TEST(OpenFailure, TheMessageSaysWhatTheMachineLacks) {
    struct Case {
        const char* what;
        const char* env;
        const char* args;
        Failure kind;
    } cases[] = {
        {"a video driver SDL does not have", "SDL_VIDEODRIVER=nosuchdriver", "", Failure::NoDriver},
        {"no OpenGL ES library for the offscreen driver", "SDL_VIDEO_EGL_DRIVER=/nonexistent/libEGL.so.1",
         "--offscreen", Failure::NoDriver},
        // Mesa then offers OpenGL ES 2 only.
        {"no OpenGL ES 3.0", "MESA_GLES_VERSION_OVERRIDE=2.0", "--offscreen", Failure::NoContext},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        driver::Run run = driver::RunBinary(std::string(c.args) + " --data-dir '" + dir.path + "/data'", "quit\n",
                                            std::string("timeout -s KILL 60 env ") + c.env);
        EXPECT_EQ(run.code, 1) << run.Report();
        EXPECT_NE(run.err.find(SdlBackend::Describe(c.kind)), std::string::npos) << run.Report();
        EXPECT_EQ(OtherKindIn(run.err, c.kind), "") << run.Report();
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << "one line: " << run.Report();
        EXPECT_EQ(NoVideoDriver(run.err), c.kind == Failure::NoDriver) << run.Report();
    }
}

TEST(OpenFailure, AVideoDriverSDLDoesNotHaveIsNoDriver) {
    const char* before = getenv("SDL_VIDEODRIVER");
    const std::string saved = before ? before : "";
    setenv("SDL_VIDEODRIVER", "nosuchdriver", 1);
    SdlBackend backend;
    SdlBackend::Options o = OffscreenOptions();
    o.offscreen = false;  // the driver asked for in the environment, as a window run takes it
    std::string error;
    EXPECT_FALSE(backend.Open(o, error));
    if (before)
        setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_VIDEODRIVER");
    EXPECT_EQ(backend.failure(), Failure::NoDriver) << error;
    EXPECT_TRUE(NoVideoDriver(backend)) << error;
    EXPECT_NE(error.find("--headless or --offscreen"), std::string::npos) << error;
}

// A shader of ours that does not compile, or a program whose stages do not meet, is named.
TEST(OpenFailure, AProgramThatDoesNotBuildNamesItselfAndItsShader) {
    SdlBackend backend;
    OPEN_OR_SKIP(backend, OffscreenOptions(64, 64));
    const char* vertex =
        "#version 300 es\nout vec4 vColor;\nvoid main() { vColor = vec4(1.0); gl_Position = vec4(0.0); }\n";
    const char* fragment =
        "#version 300 es\nprecision mediump float;\nin vec4 vColor;\nout vec4 c;\nvoid main() { c = vColor; }\n";
    const char* undeclared = "#version 300 es\nvoid main() { vColr = vec4(1.0); gl_Position = vec4(0.0); }\n";
    const char* badFragment = "#version 300 es\nprecision mediump float;\nout vec4 c;\nvoid main() { c = 1; }\n";
    const char* otherVarying =
        "#version 300 es\nprecision mediump float;\nin vec4 vColour;\nout vec4 c;\nvoid main() { c = vColour; }\n";
    struct Case {
        const char* what;
        const char* vertex;
        const char* fragment;
        const char* says;  // empty: it builds
    } cases[] = {
        {"both stages sound", vertex, fragment, ""},
        {"a vertex shader that does not compile", undeclared, fragment,
         "the probe program's vertex shader does not compile: "},
        {"a fragment shader that does not compile", vertex, badFragment,
         "the probe program's fragment shader does not compile: "},
        {"a varying renamed in one stage", vertex, otherVarying, "the probe program does not link: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GlProgram program;
        std::string error;
        const bool built = program.Build(c.vertex, c.fragment, error, nullptr, "probe");
        EXPECT_EQ(built, *c.says == 0) << error;
        if (*c.says) {
            EXPECT_EQ(error.rfind(c.says, 0), 0u) << error;
            EXPECT_GT(error.size(), std::string(c.says).size()) << "the driver's own words are missing";
        }
    }
}

// The skip is decided in one place: a machine without a video driver skips, CI fails instead. A
// test of the suite is run as CI and as a developer run it, on a machine without the library the
// offscreen driver draws through.
TEST(OpenFailure, NoVideoDriverSkipsButInCIFails) {
    struct Case {
        const char* what;
        const char* env;
        bool passes;
        const char* says;
    } cases[] = {
        {"by hand", "", true, "[  SKIPPED ] OffscreenRun."},
        {"in CI", "CI=true", false, "in CI nothing skips"},
        {"as scripts/test.sh runs CI", "TESSALINE_NO_SKIP=1", false, "in CI nothing skips"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir io;
        const std::string command =
            std::string("env -u CI -u TESSALINE_NO_SKIP ") + c.env +
            " SDL_VIDEODRIVER=offscreen SDL_VIDEO_EGL_DRIVER=/nonexistent/libEGL.so.1 '" + TESSALINE_BUILD_DIR +
            "/tests/tessaline_tests' --gtest_filter='OffscreenRun.*' > '" + io.path + "/out' 2>&1";
        const int status = std::system(command.c_str());
        const std::string out = driver::ReadAll(io.path + "/out");
        EXPECT_EQ(WIFEXITED(status) && WEXITSTATUS(status) == 0, c.passes) << command << "\n" << out;
        EXPECT_NE(out.find(c.says), std::string::npos) << command << "\n" << out;
    }
}

}  // namespace
#endif
