// Preferences, atomic files and the app's directories.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/Preferences.h"
#include "platform/Random.h"
#include "tests/TestSession.h"

namespace fs = std::filesystem;

TEST(Preferences, ValuesAreWrittenWhenFlushedAndReadBackByTheNextRun) {
    TempDir dir;
    std::string path = dir.path + "/prefs.json";
    {
        Preferences p;
        p.Open(path, nullptr);
        EXPECT_EQ(p.GetInt("HighScore", 0), 0);
        EXPECT_EQ(p.GetInt("Music", 1), 1);
        p.SetInt("HighScore", 42);
        p.SetString("Name", "a \"quoted\" name");
        EXPECT_EQ(p.GetInt("HighScore", 0), 42);  // in the store at once
        p.Flush();
        ASSERT_TRUE(fs::exists(path));
        EXPECT_FALSE(fs::exists(path + ".tmp"));
    }
    Preferences again;
    again.Open(path, nullptr);
    EXPECT_EQ(again.GetInt("HighScore", 0), 42);
    EXPECT_EQ(again.GetString("Name"), "a \"quoted\" name");
    EXPECT_EQ(again.GetString("HighScore", "none"), "none");  // wrong kind reads as the default
}

TEST(Preferences, ADamagedFileGivesDefaultsAndOneErrorLine) {
    struct Case {
        const char* text;
        int expected;
        int errors;
    } cases[] = {
        {"{not json", 5, 1},
        {"[1, 2, 3]", 5, 1},
        {"{\"HighScore\": \"many\"}", 5, 0},  // a string value: fine, but not an integer
        {"{\"HighScore\": 1e40}", 5, 1},
        {"{\"HighScore\": 99999999999}", 5, 1},
        {"{\"HighScore\": 12, \"Junk\": [1]}", 12, 1},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.text);
        TempDir dir;
        std::string path = dir.path + "/prefs.json";
        std::ofstream(path) << c.text;
        Log log;
        Preferences p;
        p.Open(path, &log);
        EXPECT_EQ(p.GetInt("HighScore", 5), c.expected);
        int errors = 0;
        for (auto& e : log.entries()) errors += e.level == Log::Level::Error;
        EXPECT_EQ(errors, c.errors);
    }
}

TEST(Files, AtomicWriteReplacesOrLeavesTheOldFile) {
    TempDir dir;
    std::string path = dir.path + "/file.txt";
    ASSERT_TRUE(Files::WriteAtomic(path, "old"));
    ASSERT_TRUE(Files::WriteAtomic(path, "new content"));
    EXPECT_EQ(*Files::Read(path), "new content");
    // A directory in the way of the temporary file makes the write fail even for root.
    fs::create_directory(path + ".tmp");
    std::string error;
    EXPECT_FALSE(Files::WriteAtomic(path, "lost", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(*Files::Read(path), "new content");
}

// The browser copies its files to lasting storage on this hook: it must hear of every change
// that happened, only once the new content is in place, and of no failed write.
TEST(Files, ChangeHookHearsEveryReplacedOrRemovedFileAndNoFailure) {
    TempDir dir;
    std::string path = dir.path + "/file.txt";
    std::vector<std::pair<std::string, std::string>> heard;  // path, its content at that moment
    Files::SetChangeHook([&](const std::string& p) { heard.push_back({p, Files::Read(p).value_or("(gone)")}); });
    EXPECT_TRUE(Files::WriteAtomic(path, "one"));
    EXPECT_TRUE(Files::WriteAtomic(path, "two"));
    fs::create_directory(path + ".tmp");
    EXPECT_FALSE(Files::WriteAtomic(path, "lost"));
    fs::remove(path + ".tmp");
    EXPECT_TRUE(Files::Remove(path));
    EXPECT_FALSE(Files::Remove(path));  // nothing left to remove: nothing changed
    Files::SetChangeHook(nullptr);
    EXPECT_TRUE(Files::WriteAtomic(path, "unheard"));
    std::vector<std::pair<std::string, std::string>> expected = {{path, "one"}, {path, "two"}, {path, "(gone)"}};
    EXPECT_EQ(heard, expected);
}

TEST(Paths, FollowTheXdgConventions) {
    struct Env {
        const char* name;
        const char* value;
    } env[] = {{"XDG_DATA_HOME", "/x/data"},
               {"XDG_CONFIG_HOME", "/x/config"},
               {"XDG_CACHE_HOME", "/x/cache"},
               {"XDG_STATE_HOME", "/x/state"},
               {"HOME", "/home/p"}};
    for (auto& v : env) setenv(v.name, v.value, 1);
    Paths p = Paths::FromEnvironment();
    EXPECT_EQ(p.data, "/x/data/tessaline");
    EXPECT_EQ(p.config, "/x/config/tessaline");
    EXPECT_EQ(p.cache, "/x/cache/tessaline");
    EXPECT_EQ(p.state, "/x/state/tessaline");
    // Unset or relative values fall back to the defaults under the home directory.
    unsetenv("XDG_DATA_HOME");
    setenv("XDG_CONFIG_HOME", "relative/dir", 1);
    unsetenv("XDG_CACHE_HOME");
    unsetenv("XDG_STATE_HOME");
    p = Paths::FromEnvironment();
    EXPECT_EQ(p.data, "/home/p/.local/share/tessaline");
    EXPECT_EQ(p.config, "/home/p/.config/tessaline");
    EXPECT_EQ(p.cache, "/home/p/.cache/tessaline");
    EXPECT_EQ(p.state, "/home/p/.local/state/tessaline");
    unsetenv("XDG_CONFIG_HOME");

    TempDir dir;
    Paths under = Paths::Under(dir.path + "/a/b");
    ASSERT_TRUE(under.Create());
    EXPECT_EQ(under.data, dir.path + "/a/b");
    EXPECT_TRUE(fs::is_directory(under.config));
    EXPECT_TRUE(fs::is_directory(under.cache));
}

TEST(Random, SeededDrawsRepeatAndCoverTheirRange) {
    Random a(99), b(99);
    std::array<int, 10> counts{};
    for (int i = 0; i < 10000; ++i) {
        int x = a.Range(0, 10);
        ASSERT_EQ(x, b.Range(0, 10));
        ASSERT_GE(x, 0);
        ASSERT_LT(x, 10);
        ++counts[size_t(x)];
    }
    for (int c : counts) EXPECT_GT(c, 850);  // about 1000 each
    EXPECT_EQ(a.Range(3, 3), 3);
}
