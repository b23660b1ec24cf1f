// The data directory belongs to one copy of the game at a time.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/storage/Log.h"
#include "tests/Driver.h"
#include "tests/TestSession.h"

namespace {

driver::Run Headless(const std::string& dataDir, const std::string& script) {
    return driver::RunBinary("--headless --data-dir '" + dataDir + "'", script);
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
    const std::string prefs = driver::ReadAll(dir.path + "/config/prefs.json");

    HeadlessBackend otherBackend;
    Session second(&otherBackend, o);
    EXPECT_NE(second.error().find("the data directory " + dir.path + " is in use by another Tessaline"),
              std::string::npos)
        << second.error();
    EXPECT_TRUE(second.engine().log.entries().empty()) << second.engine().log.entries()[0].text;

    // The app stops with exit code 1 and the reason, and plays nothing.
    driver::Run r = Headless(dir.path, "tap HomePanel/Play\nwait 2.1\nstate\npause\n");
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_NE(r.err.find("is in use by another Tessaline"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("GameData.txt"), std::string::npos) << "the saved game was read: " << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(driver::ReadAll(dir.path + "/config/prefs.json"), prefs);
    EXPECT_EQ(driver::ReadAll(dir.path + "/GameData.txt"), "{damaged");

    // Once the first copy has ended, the directory is free again.
    first.reset();
    r = Headless(dir.path, "state\n");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("\"highScore\":30"), std::string::npos) << r.out;
}

}  // namespace
