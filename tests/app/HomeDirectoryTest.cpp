// Where the player's files go when the environment names no home: the password database's home,
// and with none there either, no start at all rather than files wherever the game was started.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/storage/Paths.h"
#include "tests/Driver.h"
#include "tests/SkipRule.h"
#include "tests/TestSession.h"

namespace {

// The environment variables the paths are made of, unset for the test and put back after it.
class NoHomeInEnvironment {
public:
    NoHomeInEnvironment() {
        for (size_t i = 0; i < std::size(kNames); ++i) {
            const char* v = std::getenv(kNames[i]);
            had_[i] = v != nullptr;
            if (v) saved_[i] = v;
            unsetenv(kNames[i]);
        }
    }
    ~NoHomeInEnvironment() {
        for (size_t i = 0; i < std::size(kNames); ++i)
            if (had_[i]) setenv(kNames[i], saved_[i].c_str(), 1);
    }
    static constexpr const char* kNames[] = {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME",
                                             "XDG_STATE_HOME"};

private:
    bool had_[std::size(kNames)] = {};
    std::string saved_[std::size(kNames)];
};

TEST(HomeDirectory, WithHomeUnsetTheFilesGoUnderThePasswordDatabasesHome) {
    const passwd* user = getpwuid(getuid());
    ASSERT_NE(user, nullptr) << "the test's own user has no entry in the password database";
    const std::string home = user->pw_dir;
    NoHomeInEnvironment env;
    for (const char* value : {static_cast<const char*>(nullptr), "", "relative"}) {
        if (value) setenv("HOME", value, 1);
        Paths p = Paths::FromEnvironment();
        const std::string what = value ? std::string("HOME=\"") + value + "\"" : "HOME unset";
        EXPECT_EQ(p.error, "") << what;
        EXPECT_EQ(p.data, home + "/.local/share/tessaline") << what;
        EXPECT_EQ(p.config, home + "/.config/tessaline") << what;
        EXPECT_EQ(p.cache, home + "/.cache/tessaline") << what;
        EXPECT_EQ(p.state, home + "/.local/state/tessaline") << what;
    }
}

// A user the password database does not know, with no HOME: the game says why and stops, and
// leaves nothing in the directory it was started from. With --data-dir it needs no home.
TEST(HomeDirectory, WithNoHomeAtAllTheGameRefusesToStart) {
    SKIP_WHERE_THE_MACHINE_LACKS(getuid() != 0, "needs root to run as a user the password database does not know");
    constexpr int kStranger = 54321;
    ASSERT_EQ(getpwuid(kStranger), nullptr) << "uid " << kStranger << " is in the password database";
    TempDir cwd;
    ASSERT_EQ(chmod(cwd.path.c_str(), 0777), 0);
    // The stranger may not reach the build tree (a checkout under /root is the owner's alone):
    // the game and its assets are copied where anyone may run and read them.
    TempDir stage;
    ASSERT_EQ(chmod(stage.path.c_str(), 0755), 0);
    const std::string game = stage.path + "/tessaline";
    std::filesystem::copy(TESSALINE_BINARY, game);
    std::filesystem::copy(TESSALINE_ASSET_DIR, stage.path + "/assets", std::filesystem::copy_options::recursive);
    const std::string as = "cd '" + cwd.path + "' && setpriv --reuid " + std::to_string(kStranger) + " --regid " +
                           std::to_string(kStranger) +
                           " --clear-groups env -u HOME -u XDG_DATA_HOME -u XDG_CONFIG_HOME -u XDG_CACHE_HOME -u "
                           "XDG_STATE_HOME '" +
                           game + "' --headless";
    TempDir io;
    int status = std::system((as + " < /dev/null > '" + io.path + "/out' 2> '" + io.path + "/err'").c_str());
    ASSERT_TRUE(WIFEXITED(status));
    const std::string err = driver::ReadAll(io.path + "/err");
    EXPECT_EQ(WEXITSTATUS(status), 1) << err;
    EXPECT_NE(err.find("tessaline: no home directory to keep the game's files in"), std::string::npos) << err;
    EXPECT_TRUE(std::filesystem::is_empty(cwd.path)) << "files were left in the directory the game started from";
    // A directory of its own is enough.
    status = std::system((as + " --data-dir '" + cwd.path + "/data' < /dev/null > /dev/null 2>&1").c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

}  // namespace
