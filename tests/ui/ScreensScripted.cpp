// The screens through the tessaline binary's scripted play: `tap` presses a button by its path.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tests/TestSession.h"

namespace {
struct ScriptRun {
    int code = -1;
    std::vector<std::string> out;  // standard output, a line each
    std::string err;
};

ScriptRun Script(const std::string& script) {
    TempDir dir;
    std::string scriptFile = dir.path + "/script.txt", errFile = dir.path + "/stderr.txt";
    std::ofstream(scriptFile) << script;
    std::string cmd = std::string(TESSALINE_BINARY) + " --headless --seed 5 --data-dir " + dir.path +
                      "/data --script " + scriptFile + " 2>" + errFile;
    ScriptRun r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::string text;
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) text.append(buf, n);
    int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::istringstream lines(text);
    for (std::string l; std::getline(lines, l);) r.out.push_back(l);
    std::ifstream e(errFile);
    r.err.assign(std::istreambuf_iterator<char>(e), {});
    return r;
}

std::vector<std::string> PanelsOf(const std::string& stateLine) {
    return nlohmann::json::parse(stateLine).at("panels").get<std::vector<std::string>>();
}
}  // namespace

TEST(ScreensScripted, TapPlayStartsAGameFromTheHomePanel) {
    ScriptRun r = Script("state\ntap HomePanel/Play\nwait 2.1\nstate\n");
    ASSERT_EQ(r.code, 0) << r.err;
    ASSERT_EQ(r.out.size(), 2u);
    // A run begins where a player does: on the home panel, with no game built.
    EXPECT_EQ(PanelsOf(r.out[0]), std::vector<std::string>{"HomePanel"});
    EXPECT_TRUE(nlohmann::json::parse(r.out[0]).at("queue").empty());
    EXPECT_EQ(PanelsOf(r.out[1]), std::vector<std::string>{"GamePlayPanel"});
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
        ScriptRun r = Script(c.script);
        EXPECT_EQ(r.code, 2) << c.script;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << c.script << "\nstderr:\n" << r.err;
    }
}
