// A game killed in the middle of a write leaves its temporary file behind; the next start
// removes those, and only those, once it holds the data directory.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/storage/Log.h"
#include "tests/TestSession.h"

namespace {

namespace fs = std::filesystem;

class StaleTemporaries : public GameTest {
protected:
    struct Planted {
        std::string path;
        bool goes;
    };
    // What a killed run may leave, and what only looks like it, in each of the game's directories.
    std::vector<Planted> Plant() {
        Paths paths = Paths::Under(dir.path);
        std::string why;
        EXPECT_TRUE(paths.Create(why)) << why;
        auto file = [](const std::string& path) { std::ofstream(path) << "half a write"; };
        std::vector<Planted> planted = {
            {paths.data + "/GameData.txt.tmp-0123456789abcdef", true},
            {paths.config + "/prefs.json.tmp-fedcba9876543210", true},
            {paths.cache + "/remote-settings.json.tmp-00000000000000ff", true},
            {paths.state + "/reminder.json.tmp-a1b2c3d4e5f60718", true},
            // Not the names a write gives.
            {paths.data + "/GameData.txt.tmp-0123456789ABCDEF", false},
            {paths.data + "/GameData.txt.tmp-0123456789abcde", false},
            {paths.data + "/GameData.txt.tmp-0123456789abcdef0", false},
            {paths.data + "/GameData.txt.tmp-0123456789abcdeg", false},
            {paths.data + "/GameData.txt.tmp-0123456789abcdef.bak", false},
            {paths.data + "/.tmp-0123456789abcdef", false},
            {paths.data + "/notes.txt", false},
            // Below the game's directories.
            {paths.config + "/kept/prefs.json.tmp-0123456789abcdef", false},
        };
        fs::create_directories(paths.config + "/kept");
        for (const Planted& p : planted) file(p.path);
        // The right name on something that is not a regular file of ours.
        fs::create_directory(paths.data + "/GameData.txt.tmp-1111111111111111");
        file(paths.data + "/GameData.txt.tmp-1111111111111111/inside");
        file(dir.path + "/elsewhere.txt");
        fs::create_symlink(dir.path + "/elsewhere.txt", paths.config + "/prefs.json.tmp-2222222222222222");
        mkfifo((paths.state + "/tessaline.log.tmp-3333333333333333").c_str(), 0644);
        planted.push_back({paths.data + "/GameData.txt.tmp-1111111111111111/inside", false});
        planted.push_back({dir.path + "/elsewhere.txt", false});
        planted.push_back({paths.config + "/prefs.json.tmp-2222222222222222", false});
        planted.push_back({paths.state + "/tessaline.log.tmp-3333333333333333", false});
        return planted;
    }
    static bool Stands(const std::string& path) { return fs::symlink_status(path).type() != fs::file_type::not_found; }
    std::string Log() {
        std::string text;
        for (auto& e : engine().log.TakeNew()) text += e.text + "\n";
        return text;
    }
};

TEST_F(StaleTemporaries, TheNextStartRemovesWhatAKilledWriteLeftAndNothingElse) {
    std::vector<Planted> planted = Plant();
    Boot();
    for (const Planted& p : planted)
        EXPECT_EQ(Stands(p.path), !p.goes) << p.path << (p.goes ? " was left" : " was removed");
    EXPECT_NE(Log().find("Removed 4 temporary files an earlier run left behind"), std::string::npos);
}

TEST_F(StaleTemporaries, ASecondCopyOfTheGameTouchesNothing) {
    Boot();
    // What the running game's write has in flight looks just like a stale one.
    std::vector<Planted> planted = Plant();
    SessionOptions o;
    o.dataDir = dir.path;
    Session second(&backend, o);
    ASSERT_NE(second.error().find("is in use by another Tessaline"), std::string::npos) << second.error();
    for (const Planted& p : planted) EXPECT_TRUE(Stands(p.path)) << p.path << " was removed";
}

}  // namespace
