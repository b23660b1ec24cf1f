// The stored theme as scripted play reports it, through the real binary and its shipped files.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "tests/TestSession.h"

namespace {

TEST(ThemeScript, StateReportsTheAppliedTheme) {
    // Each row: the stored theme, and the theme the run goes on with.
    const struct {
        int stored;
        int applied;
        bool error;
    } rows[] = {{2, 2, false}, {0, 0, false}, {99, 0, true}};
    for (auto& r : rows) {
        SCOPED_TRACE("stored " + std::to_string(r.stored));
        TempDir dir;
        std::filesystem::create_directories(dir.path + "/config");
        std::ofstream(dir.path + "/config/prefs.json") << "{\"Tutorial\": 1, \"CurentTheme\": " << r.stored << "}";
        std::ofstream(dir.path + "/in.txt") << "frames 1\nstate\n";
        std::string cmd = std::string(TESSALINE_BINARY) + " --headless --data-dir " + dir.path + " < " + dir.path +
                          "/in.txt > " + dir.path + "/out.txt 2> " + dir.path + "/err.txt";
        int status = std::system(cmd.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
        std::stringstream out, err;
        out << std::ifstream(dir.path + "/out.txt").rdbuf();
        err << std::ifstream(dir.path + "/err.txt").rdbuf();
        auto state = nlohmann::json::parse(out.str(), nullptr, false);
        ASSERT_FALSE(state.is_discarded()) << out.str();
        EXPECT_EQ(state["theme"], r.applied);
        // The shipped settings file reads without complaint.
        EXPECT_EQ(err.str().find("settings.json"), std::string::npos) << err.str();
        EXPECT_EQ(err.str().find("error: Preferences: CurentTheme is 99, not a theme") != std::string::npos, r.error)
            << err.str();
    }
}

}  // namespace
