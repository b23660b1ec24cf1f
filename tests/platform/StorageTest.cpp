// Preferences, atomic files and the app's directories.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/math/Random.h"
#include "platform/storage/FileLock.h"
#include "platform/storage/Files.h"
#include "platform/storage/Log.h"
#include "platform/storage/Paths.h"
#include "platform/storage/Preferences.h"
#include "tests/Driver.h"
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

// Names every write in a test draws for its temporary file, put back to random names afterwards.
class PlantedNames {
public:
    explicit PlantedNames(std::vector<std::string> names) : names_(std::move(names)) {
        Files::SetTemporaryNames([this](const std::string& path) {
            std::string name = path + names_[std::min(next_, names_.size() - 1)];
            ++next_;
            return name;
        });
    }
    ~PlantedNames() { Files::SetTemporaryNames(nullptr); }
    size_t drawn() const { return next_; }

private:
    std::vector<std::string> names_;
    size_t next_ = 0;
};

// Whatever stands in the directory besides `keep`.
std::vector<std::string> Others(const std::string& dir, std::initializer_list<std::string> keep) {
    std::vector<std::string> out;
    for (auto& e : fs::directory_iterator(dir)) {
        std::string name = e.path().filename().string();
        if (std::find(keep.begin(), keep.end(), name) == keep.end()) out.push_back(name);
    }
    return out;
}

TEST(Files, AtomicWriteReplacesTheFileAndLeavesNothingBehind) {
    TempDir dir;
    std::string path = dir.path + "/file.txt";
    ASSERT_TRUE(Files::WriteAtomic(path, "old"));
    ASSERT_TRUE(Files::WriteAtomic(path, "new content"));
    EXPECT_EQ(driver::ReadAll(path), "new content");
    EXPECT_EQ(Others(dir.path, {"file.txt"}), std::vector<std::string>{});
    // The file cannot be replaced: a directory stands at its path. The temporary file goes.
    fs::create_directory(dir.path + "/dir");
    std::string error;
    EXPECT_FALSE(Files::WriteAtomic(dir.path + "/dir", "lost", &error));
    EXPECT_NE(error.find("cannot replace"), std::string::npos) << error;
    EXPECT_TRUE(fs::is_directory(dir.path + "/dir"));
    EXPECT_EQ(Others(dir.path, {"file.txt", "dir"}), std::vector<std::string>{});
}

// Two copies of the game writing the same file: each write has a temporary file of its own,
// so every write succeeds and every read sees one whole content or the other.
TEST(Files, TwoWritersNeverMixTheirContents) {
    TempDir dir;
    const std::string path = dir.path + "/GameData.txt";
    const std::string a(48 * 1024, 'a'), b(32 * 1024, 'b');
    constexpr int kWrites = 400;
    ASSERT_TRUE(Files::WriteAtomic(path, a));
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int failed = 0;
        for (int i = 0; i < kWrites; ++i) failed += !Files::WriteAtomic(path, b);
        _exit(failed == 0 ? 0 : 1);
    }
    int failedWrites = 0, mixedReads = 0;
    std::string example;
    for (int i = 0; i < kWrites; ++i) {
        failedWrites += !Files::WriteAtomic(path, a);
        std::string seen = driver::ReadAll(path);
        if (seen != a && seen != b) {
            ++mixedReads;
            example = std::to_string(seen.size()) + " bytes starting " + seen.substr(0, 8);
        }
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "some of the other writer's writes failed";
    EXPECT_EQ(failedWrites, 0);
    EXPECT_EQ(mixedReads, 0) << "for example " << example;
    EXPECT_EQ(Others(dir.path, {"GameData.txt"}), std::vector<std::string>{});
}

// A link planted where a write puts its temporary file is never followed: its target keeps its
// content, the link stays a link, and the file written is a plain file of its own.
TEST(Files, ALinkPlantedAtTheTemporaryNameIsNeverFollowed) {
    struct Case {
        const char* name;
        std::vector<std::string> names;  // drawn in turn; the last again and again
        bool written;
    } cases[] = {
        {"the first name is taken", {".planted", ".free"}, true},
        {"every name is taken", {".planted"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir, elsewhere;
        const std::string path = dir.path + "/GameData.txt", target = elsewhere.path + "/precious";
        std::ofstream(target) << "precious";
        ASSERT_TRUE(Files::WriteAtomic(path, "old"));
        fs::create_symlink(target, path + ".planted");
        std::string error;
        bool written;
        {
            PlantedNames names(c.names);
            written = Files::WriteAtomic(path, "new", &error);
            EXPECT_GE(names.drawn(), 1u);
        }
        EXPECT_EQ(written, c.written) << error;
        EXPECT_EQ(driver::ReadAll(target), "precious");
        EXPECT_TRUE(fs::is_symlink(path + ".planted"));
        EXPECT_FALSE(fs::is_symlink(path));
        EXPECT_EQ(driver::ReadAll(path), c.written ? "new" : "old");
        if (!c.written) {
            EXPECT_NE(error.find("taken"), std::string::npos) << error;
        }
        EXPECT_EQ(Others(dir.path, {"GameData.txt", "GameData.txt.planted"}), std::vector<std::string>{});
    }
}

TEST(FileLock, OneHolderAtATime) {
    TempDir dir;
    const std::string path = dir.path + "/tessaline.lock";
    FileLock first, second;
    std::string why;
    ASSERT_EQ(first.Acquire(path, why), FileLock::Result::Held) << why;
    EXPECT_EQ(second.Acquire(path, why), FileLock::Result::Busy);
    EXPECT_FALSE(second.held());
    // Another process is refused too, and gets it once the holder lets go.
    auto fromChild = [&] {
        pid_t child = fork();
        if (child == 0) {
            FileLock lock;
            std::string ignored;
            _exit(int(lock.Acquire(path, ignored)));
        }
        int status = 0;
        waitpid(child, &status, 0);
        return WIFEXITED(status) ? FileLock::Result(WEXITSTATUS(status)) : FileLock::Result::Failed;
    };
    EXPECT_EQ(fromChild(), FileLock::Result::Busy);
    first.Release();
    EXPECT_EQ(fromChild(), FileLock::Result::Held);
    EXPECT_EQ(second.Acquire(path, why), FileLock::Result::Held) << why;
}

// The browser copies its files to lasting storage on this hook: it must hear of every change
// that happened, only once the new content is in place, and of no failed write.
TEST(Files, ChangeHookHearsEveryReplacedOrRemovedFileAndNoFailure) {
    TempDir dir;
    std::string path = dir.path + "/file.txt";
    std::vector<std::pair<std::string, std::string>> heard;  // path, its content at that moment
    Files::SetChangeHook([&](const std::string& p) {
        Files::Reading r = Files::Read(p, 1024);
        heard.push_back({p, r.ok() ? r.text : "(gone)"});
    });
    EXPECT_TRUE(Files::WriteAtomic(path, "one"));
    EXPECT_TRUE(Files::WriteAtomic(path, "two"));
    // A directory where the file should go: the write fails, and nothing is heard of it.
    fs::create_directory(dir.path + "/blocked");
    EXPECT_FALSE(Files::WriteAtomic(dir.path + "/blocked", "lost"));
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
    std::string why;
    ASSERT_TRUE(under.Create(why)) << why;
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
