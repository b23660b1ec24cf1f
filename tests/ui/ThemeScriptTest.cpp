// The stored theme as scripted play reports it, through the real binary and its shipped files.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "tests/Driver.h"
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
        driver::Run run = driver::RunBinary("--headless --data-dir '" + dir.path + "'", "frames 1\nstate\n");
        EXPECT_EQ(run.code, 0) << run.Report();
        ASSERT_EQ(run.lines.size(), 1u) << run.Report();
        auto state = nlohmann::json::parse(run.lines[0], nullptr, false);
        ASSERT_FALSE(state.is_discarded()) << run.Report();
        EXPECT_EQ(state["theme"], r.applied);
        // The shipped settings file reads without complaint.
        EXPECT_EQ(run.err.find("settings.json"), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("error: Preferences: CurentTheme is 99, not a theme") != std::string::npos, r.error)
            << run.err;
    }
}

}  // namespace
