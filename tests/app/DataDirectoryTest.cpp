// The data directory belongs to one copy of the game at a time.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/TestSession.h"

namespace {

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct Outcome {
    int code = -1;
    std::string out, err;
};

Outcome Headless(const std::string& dataDir, const std::string& script) {
    TempDir io;
    std::ofstream(io.path + "/in.txt") << script;
    std::string cmd = std::string(TESSALINE_BINARY) + " --headless --data-dir '" + dataDir + "' < " + io.path +
                      "/in.txt > " + io.path + "/out.txt 2> " + io.path + "/err.txt";
    int status = std::system(cmd.c_str());
    Outcome r;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = Slurp(io.path + "/out.txt");
    r.err = Slurp(io.path + "/err.txt");
    return r;
}

TEST(DataDirectory, ASecondCopyOfTheGameStopsBeforeReadingOrWritingAnything) {
    TempDir dir;
    StorePrefs(dir.path, {{"Tutorial", 1}, {"HighScore", 30}});
    HeadlessBackend backend;
    SessionOptions o;
    o.dataDir = dir.path;
    o.seed = 1;
    auto first = std::make_unique<Session>(&backend, o);
    ASSERT_EQ(first->error(), "");
    // What the first copy has on the disk; a damaged saved game, which any reader reports.
    std::ofstream(dir.path + "/GameData.txt") << "{damaged";
    const std::string prefs = Slurp(dir.path + "/config/prefs.json");

    HeadlessBackend otherBackend;
    Session second(&otherBackend, o);
    EXPECT_NE(second.error().find("the data directory " + dir.path + " is in use by another Tessaline"),
              std::string::npos)
        << second.error();
    EXPECT_TRUE(second.engine().log.entries().empty()) << second.engine().log.entries()[0].text;

    // The app stops with exit code 1 and the reason, and plays nothing.
    Outcome r = Headless(dir.path, "tap HomePanel/Play\nwait 2.1\nstate\npause\n");
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_NE(r.err.find("is in use by another Tessaline"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("GameData.txt"), std::string::npos) << "the saved game was read: " << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(Slurp(dir.path + "/config/prefs.json"), prefs);
    EXPECT_EQ(Slurp(dir.path + "/GameData.txt"), "{damaged");

    // Once the first copy has ended, the directory is free again.
    first.reset();
    r = Headless(dir.path, "state\n");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("\"highScore\":30"), std::string::npos) << r.out;
}

}  // namespace
