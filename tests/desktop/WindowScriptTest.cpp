// Scripted play on the real renderer, in a window (SDL's offscreen driver stands in for a
// display) and offscreen: a script from a pipe, a termination signal while the run waits for
// its next line, and screenshots that cannot or must not be written.
#ifdef TESSALINE_HAS_DESKTOP
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>

#include "platform/engine/Routine.h"
#include "platform/storage/Log.h"
#include "tests/Driver.h"
#include "tests/TestSession.h"
#include "tests/app/LiveRun.h"
#include "tests/desktop/VideoDriverSkip.h"

namespace {

// Only a machine with no video driver may skip these (see VideoDriverSkip.h).
bool NoWindowHere(const std::string& err) { return NoVideoDriver(err); }

const char* kPlay =
    "seed 7\nscreen 1080 1920\npref Tutorial 1\ntap HomePanel/Play\nwait 2.1\ndown piece 0\nmove 1.7 0.4\nup\n"
    "frames 12\nstate\n";

// Piped into a window run, the script's first lines reach the play: the same game as the file.
TEST(WindowScript, AScriptFromAPipePlaysInAWindowAsTheFileDoes) {
    TempDir io;
    const std::string file = io.path + "/bug.play";
    std::ofstream(file) << kPlay;
    for (const char* runner : {"--window 240x320", "--offscreen --window 240x320"}) {
        TempDir a, b;
        driver::Run fromFile =
            Shell("BIN " + std::string(runner) + " --data-dir '" + a.path + "' --script '" + file + "'");
        SKIP_WITHOUT_VIDEO_DRIVER(NoWindowHere(fromFile.err), fromFile.err);
        ASSERT_EQ(fromFile.code, 0) << fromFile.Report();
        ASSERT_EQ(fromFile.lines.size(), 1u) << fromFile.Report();
        driver::Run piped =
            Shell("cat '" + file + "' | timeout 60 BIN " + runner + " --data-dir '" + b.path + "' --script /dev/stdin");
        ASSERT_EQ(piped.code, 0) << piped.Report();
        ASSERT_EQ(piped.lines.size(), 1u) << piped.Report();
        EXPECT_EQ(piped.lines[0], fromFile.lines[0]) << runner;
        EXPECT_GT(nlohmann::json::parse(piped.lines[0])["score"].get<int>(), 0) << runner;
    }
}

// A kill while the run waits for the script's next line ends it, saving as a closed window does.
// (Without its handling the run waits for that line for ever; how fast it ends is no test's to judge
// on a loaded machine.)
TEST(WindowScript, ATerminationSignalEndsARunWaitingForItsScript) {
    for (const char* runner : {"--window 240x320 --script /dev/stdin", "--offscreen --window 240x320"}) {
        TempDir data, io;
        LiveRun run(io.path, std::string(runner) + " --data-dir '" + data.path + "'");
        ASSERT_TRUE(run.Write(kPlay));
        if (!run.WaitForLines(1)) SKIP_WITHOUT_VIDEO_DRIVER(NoWindowHere(run.Err()), run.Err());
        ASSERT_EQ(run.Out().find('\n') + 1, run.Out().size()) << runner << ": " << run.Err();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        run.Signal(SIGTERM);
        ASSERT_TRUE(run.Ended(10)) << runner << ": still running";
        EXPECT_EQ(run.code(), 0) << runner << ": " << run.Err();
        const std::string log = driver::ReadAll(data.path + "/state/tessaline.log");
        EXPECT_NE(log.find("info: Focus lost\n"), std::string::npos) << runner << ": " << log;
        EXPECT_NE(driver::ReadAll(data.path + "/GameData.txt").find("\"score\":"), std::string::npos)
            << runner << ": no saved game";
    }
}

// A screenshot replaces only a regular file: a pipe, a directory or a device at its name is
// left as it is, and the script stops there.
TEST(WindowScript, AScreenshotOverWhatIsNoRegularFileIsRefused) {
    TempDir io, data;
    const std::string fifo = io.path + "/fifo", dir = io.path + "/dir", old = io.path + "/old.png";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
    std::filesystem::create_directory(dir);
    std::ofstream(old) << "an older picture";
    struct Case {
        std::string target;
        int code;
    } cases[] = {{fifo, 2}, {dir, 2}, {old, 0}};
    for (const Case& c : cases) {
        driver::Run r = driver::RunBinary("--offscreen --window 108x192 --data-dir '" + data.path + "'",
                                          "frames 1\nscreenshot " + c.target + "\nstate\n");
        SKIP_WITHOUT_VIDEO_DRIVER(NoWindowHere(r.err), r.err);
        EXPECT_EQ(r.code, c.code) << r.Report();
        if (c.code == 2) {
            EXPECT_NE(r.err.find("line 2: screenshot failed: " + c.target + " is not a regular file"),
                      std::string::npos)
                << r.Report();
            EXPECT_TRUE(r.lines.empty()) << r.Report();
        } else {
            EXPECT_EQ(driver::ReadAll(old).substr(1, 3), "PNG");
        }
    }
    EXPECT_TRUE(std::filesystem::is_fifo(fifo)) << "the pipe was replaced";
    EXPECT_TRUE(std::filesystem::is_directory(dir));
}

// A frame too large to copy into memory gives an answer, not an abort. The limit on the data
// segment leaves room for the frame itself (colour and depth, 8 bytes a pixel) but not for its
// two copies as a picture; two renderer threads keep the rest of the run small.
TEST(WindowScript, AScreenshotThatFindsNoMemoryIsAnError) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer maps its shadow memory beyond any limit on the data segment";
#endif
    TempDir io, data;
    driver::Run r =
        Shell("ulimit -d 900000 && printf 'frames 1\\nstate\\nscreenshot " + io.path +
              "/big.png\\n' | LP_NUM_THREADS=2 BIN --offscreen --window 8000x8000 --data-dir '" + data.path + "'");
    SKIP_WITHOUT_VIDEO_DRIVER(NoWindowHere(r.err), r.err);
    EXPECT_EQ(r.code, 2) << r.Report().substr(0, 3000);
    EXPECT_EQ(r.lines.size(), 1u) << "the frame itself should draw" << r.Report().substr(0, 3000);
    EXPECT_NE(r.err.find("line 3: screenshot failed: not enough memory"), std::string::npos)
        << r.Report().substr(0, 3000);
    EXPECT_FALSE(std::filesystem::exists(io.path + "/big.png"));
}

}  // namespace
#endif
