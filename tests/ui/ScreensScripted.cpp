// The screens through the tessaline binary's scripted play: `tap` presses a button by its path.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tests/Driver.h"
#include "tests/TestSession.h"

namespace {
// Each run gets its own empty directory, so no saved game or preference carries over from another
// script. The directory outlives the run because the result is built before `dir` is destroyed.
driver::Run Script(const std::string& script) {
    TempDir dir;
    return driver::RunBinary("--headless --seed 5 --data-dir '" + dir.path + "/data'", script);
}

// A line that isn't JSON, or has no "panels", throws and so fails the calling test.
std::vector<std::string> PanelsOf(const std::string& stateLine) {
    return nlohmann::json::parse(stateLine).at("panels").get<std::vector<std::string>>();
}
}  // namespace

TEST(ScreensScripted, TapPlayStartsAGameFromTheHomePanel) {
    // The 2.1 seconds outlast the curtain's rise and fall, as in StartGame; the panels change
    // about one second in.
    driver::Run r = Script("state\ntap HomePanel/Play\nwait 2.1\nstate\n");
    ASSERT_EQ(r.code, 0) << r.Report();
    // Each `state` prints one line; the asserts stop the test before a missing one is indexed.
    ASSERT_EQ(r.lines.size(), 2u);
    // A run begins where a player does: on the home panel, with no game built.
    EXPECT_EQ(PanelsOf(r.lines[0]), std::vector<std::string>{"HomePanel"});
    EXPECT_TRUE(nlohmann::json::parse(r.lines[0]).at("queue").empty());
    EXPECT_EQ(PanelsOf(r.lines[1]), std::vector<std::string>{"GamePlayPanel"});
}

TEST(ScreensScripted, TapOnWhatCannotBePressedEndsTheRun) {
    struct Case {
        const char* script;
        const char* reason;
    };
    const Case cases[] = {
        {"state\ntap GamePlayPanel/Home\nstate\n", "line 2: the button at GamePlayPanel/Home is not showing"},
        {"tap HomePanel/Title\n", "line 1: no button at HomePanel/Title"},
        {"\ntap HomePanel/Nothing\n", "line 2: no scene object at HomePanel/Nothing"},
        {"tap\n", "line 1: usage: tap PATH"},
    };
    for (const Case& c : cases) {
        driver::Run r = Script(c.script);
        EXPECT_EQ(r.code, 2) << c.script;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << c.script << "\nstderr:\n" << r.err;
    }
}
