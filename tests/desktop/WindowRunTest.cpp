// The game in a window (SDL's offscreen driver stands in for a display), closed as a desktop
// closes it: the next run opens at the size the last one left, and each run has its log.
#ifdef TESSALINE_HAS_DESKTOP
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/storage/Log.h"
#include "tests/Driver.h"
#include "tests/TestSession.h"
#include "tests/desktop/VideoDriverSkip.h"

namespace {

// Starts a window run, waits for its log to name the window, then ends it with `signals`, sent
// one right after the other: by default SIGTERM, as a player's `kill` does. Returns the log,
// or why it failed.
std::string WindowRun(const std::string& dataDir, const std::string& args, std::string& failure,
                      std::vector<int> signals = {SIGTERM}) {
    pid_t pid = fork();
    if (pid == 0) {
        // A small window: the software renderer of a machine with no display is slow enough.
        std::string cmd = "exec '" + std::string(TESSALINE_BINARY) + "' --data-dir '" + dataDir + "' " + args +
                          " > /dev/null 2> '" + dataDir + ".err'";
        execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    const std::string log = dataDir + "/state/tessaline.log";
    const std::string before = driver::ReadAll(log);  // an earlier run's, until this one moves it along
    std::string text;
    for (int i = 0; i < 600 && (text == before || text.find("info: Window ") == std::string::npos); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        text = driver::ReadAll(log);
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            failure = "the game ended by itself: " + driver::ReadAll(dataDir + ".err");
            return "";
        }
    }
    std::string sent;
    for (int sig : signals) {
        kill(pid, sig);
        sent += std::string(sent.empty() ? "" : " and ") + strsignal(sig);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        failure = "the game did not end well on " + sent + " (status " + std::to_string(status) +
                  "): " + driver::ReadAll(dataDir + ".err");
    return driver::ReadAll(log);
}

TEST(WindowRun, TheNextRunOpensAtTheSizeTheLastLeftAndEachRunKeepsItsLog) {
    TempDir dir;
    std::string data = dir.path + "/data", failure;
    std::string first = WindowRun(data, "--window 480x640", failure);
    SKIP_WITHOUT_VIDEO_DRIVER(NoVideoDriver(failure), failure);
    ASSERT_EQ(failure, "");
    EXPECT_NE(first.find("info: Window 480x640\n"), std::string::npos) << first;
    EXPECT_EQ(driver::ReadAll(data + "/config/window.json"), "{\"width\":480,\"height\":640}\n");
    std::string second = WindowRun(data, "", failure);
    ASSERT_EQ(failure, "");
    EXPECT_NE(second.find("info: Window 480x640\n"), std::string::npos) << "remembered size not used:\n" << second;
    EXPECT_EQ(driver::ReadAll(data + "/state/tessaline.log.1"), first) << "the first run's log moves along";
}

// A player's kill, a closing terminal's hangup, and a session's logout (SIGTERM and at once
// SIGHUP, as logind sends them) each end the game as closing its window does: it goes to the
// background (saving the game and the preferences) and keeps its window's size.
TEST(WindowRun, EndingSignalsSaveAsAClosedWindowDoes) {
    struct Case {
        const char* what;
        std::vector<int> signals;
    } cases[] = {{"kill", {SIGTERM}}, {"hangup", {SIGHUP}}, {"logout", {SIGTERM, SIGHUP}}};
    for (const Case& c : cases) {
        TempDir dir;
        std::string data = dir.path + "/data", failure;
        std::string log = WindowRun(data, "--window 480x640", failure, c.signals);
        SKIP_WITHOUT_VIDEO_DRIVER(NoVideoDriver(failure), failure);
        EXPECT_EQ(failure, "") << c.what;
        EXPECT_NE(log.find("info: Focus lost\n"), std::string::npos) << c.what << ": no trip to the background:\n"
                                                                     << log;
        EXPECT_EQ(driver::ReadAll(data + "/config/window.json"), "{\"width\":480,\"height\":640}\n") << c.what;
        EXPECT_NE(driver::ReadAll(data + "/config/prefs.json"), "") << c.what << ": the preferences were not written";
    }
}

// A size larger than the screen, asked for or remembered from a larger one, is fitted in its own
// shape to the display's usable area (SDL's offscreen driver has one display of 1024 x 768), and
// the fitted size is what the next run opens at. A player's window is never under 480 on a side,
// where captions would read under 12 pixels: a smaller size, asked or fitted, grows to it.
TEST(WindowRun, ASizeLargerThanTheScreenIsFittedToIt) {
    struct Case {
        const char* what;
        const char* args;
        const char* stored;  // window.json as an earlier run left it, or none
        const char* opened;
    } cases[] = {
        {"asked", "--window 3000x2000", nullptr, "1024x682"},
        {"asked, tall", "--window 540x1920", nullptr, "480x768"},
        {"asked, small", "--window 240x320", nullptr, "480x480"},
        {"remembered, small", "", "{\"width\":300,\"height\":600}", "480x600"},
        {"remembered", "", "{\"width\":16384,\"height\":16384}", "768x768"},
        {"fits already", "--window 1000x700", nullptr, "1000x700"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        std::string data = dir.path + "/data", failure;
        if (c.stored) {
            std::filesystem::create_directories(data + "/config");
            std::ofstream(data + "/config/window.json") << c.stored;
        }
        std::string log = WindowRun(data, c.args, failure);
        SKIP_WITHOUT_VIDEO_DRIVER(NoVideoDriver(failure), failure);
        ASSERT_EQ(failure, "") << c.what;
        EXPECT_NE(log.find(std::string("info: Window ") + c.opened + "\n"), std::string::npos) << c.what << ":\n"
                                                                                               << log;
        std::string opened = c.opened;
        std::string width = opened.substr(0, opened.find('x')), height = opened.substr(opened.find('x') + 1);
        EXPECT_EQ(driver::ReadAll(data + "/config/window.json"),
                  "{\"width\":" + width + ",\"height\":" + height + "}\n")
            << c.what;
    }
}

}  // namespace
#endif
