#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/Driver.h"
#include "tests/TestSession.h"

namespace {

// Runs the game's binary on a script, with these preferences stored beforehand, and returns
// the lines of its output read as JSON.
std::vector<nlohmann::json> RunScript(const TempDir& dir, std::initializer_list<std::pair<const char*, int>> prefs,
                                      const std::string& script) {
    StorePrefs(dir.path, prefs);
    return driver::RunBinary("--headless --seed 3 --data-dir '" + dir.path + "'", script).Json();
}

using Names = std::vector<std::string>;

// Pick a queued piece up and let it go where it was: it goes back with its sound.
const char* kPickAndDrop =
    "tap HomePanel/Play\n"
    "wait 2.1\n"
    "state\n"
    "down piece 0\n"
    "up\n"
    "frames 30\n"
    "state\n"
    "state\n"
    "quit\n";

TEST(AudioScriptedPlay, StateReportsTheEffectsSinceTheLastState) {
    struct Case {
        int sound;
        Names heard;
    };
    for (const Case& c :
         {Case{1, {"SelectSound", "DeselectSound"}}, Case{0, {"SelectSound (muted)", "DeselectSound (muted)"}}}) {
        SCOPED_TRACE("Sound " + std::to_string(c.sound));
        TempDir dir;
        auto states = RunScript(dir, {{"Tutorial", 1}, {"Sound", c.sound}}, kPickAndDrop);
        ASSERT_EQ(states.size(), 3u);
        for (const auto& s : states) {
            ASSERT_TRUE(s.contains("sounds"));
            ASSERT_TRUE(s.contains("vibrations"));
            EXPECT_TRUE(s["vibrations"].is_array());
        }
        // The start-up theme press and the play button, each a click and a buzz; the music is
        // not an effect.
        const std::string click = c.sound ? "ButtonClickSound" : "ButtonClickSound (muted)";
        EXPECT_EQ(states[0]["sounds"].get<Names>(), (Names{click, click}));
        EXPECT_EQ(states[0]["vibrations"], nlohmann::json::array({20, 20}));
        EXPECT_EQ(states[1]["sounds"].get<Names>(), c.heard);
        EXPECT_EQ(states[2]["sounds"].get<Names>(), Names{});  // each is reported once
    }
}

}  // namespace
