// The tutorial's step and instruction as scripted play reports them.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "tests/Driver.h"
#include "tests/TestSession.h"

namespace {

// Runs the game headless on the script and returns its output lines.
std::vector<std::string> RunScript(const std::string& dataDir, const std::string& script) {
    return driver::RunBinary("--headless --seed 3 --data-dir '" + dataDir + "'", script).lines;
}

TEST(TutorialScript, StateCarriesTheShownInstructionAndStep) {
    TempDir dir;
    auto lines =
        RunScript(dir.path, "tap HomePanel/Play\nwait 2.1\nstate\ninspect GamePlayPanel/Tutorial/Message\nquit\n");
    ASSERT_EQ(lines.size(), 2u);
    auto state = nlohmann::json::parse(lines[0]);
    auto label = nlohmann::json::parse(lines[1]);
    ASSERT_TRUE(state["tutorialMessage"].is_string()) << lines[0];
    EXPECT_EQ(state["tutorialMessage"], label["text"]);
    // After the first play the first challenge shows its instruction.
    const std::string shown = label["text"];
    EXPECT_EQ(state["tutorialStep"], 1) << "instruction: " << shown;
    EXPECT_EQ(shown, "Make Vertical Lines");
}

TEST(TutorialScript, RealGameHasNoInstruction) {
    TempDir dir;
    StorePrefs(dir.path, {{"Tutorial", 1}});
    auto lines = RunScript(dir.path, "state\nquit\n");
    ASSERT_EQ(lines.size(), 1u);
    auto state = nlohmann::json::parse(lines[0]);
    EXPECT_TRUE(state["tutorialMessage"].is_null()) << lines[0];
    EXPECT_EQ(state["tutorialStep"], 0);
}

}  // namespace
