// Scripted play through the real binary, as QA and bug reports use it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "app/ScriptedPlay.h"
#include "platform/storage/Log.h"
#include "tests/Driver.h"
#include "tests/TestSession.h"

namespace {

// Runs `tessaline --headless` with the script on standard input.
driver::Run Play(const std::string& script, const std::string& args) {
    return driver::RunBinary("--headless " + args, script);
}

// A first run's preferences: the tutorial already done, so that a real game is played.
std::string RealGameDir(TempDir& dir) {
    std::filesystem::create_directories(dir.path + "/config");
    std::ofstream(dir.path + "/config/prefs.json") << "{\"Tutorial\": 1}";
    return "--data-dir " + dir.path;
}

// What a player does to get from the home screen into a game.
const char* kStartGame = "tap HomePanel/Play\nwait 2.1\n";

TEST(ScriptedPlay, TheSameSeedAndCommandsGiveTheSameRun) {
    TempDir a, b;
    std::string script = std::string(kStartGame) + "frames 40\nstate\ndown piece 1\nmove 5 4\nup\nframes 10\nstate\n";
    driver::Run first = Play(script, RealGameDir(a) + " --seed 5");
    driver::Run second = Play(script, RealGameDir(b) + " --seed 5");
    ASSERT_EQ(first.code, 0) << first.Report();
    ASSERT_EQ(first.lines.size(), 2u);
    EXPECT_EQ(first.lines, second.lines);
    auto before = nlohmann::json::parse(first.lines[0]);
    EXPECT_EQ(before["queue"].size(), 3u);
    EXPECT_EQ(before["gameType"], "RealGame");
    EXPECT_EQ(before["held"], nullptr);
}

// --seed reaches the deal: another seed, another queue.
TEST(ScriptedPlay, TwoSeedsDealTwoDifferentQueues) {
    TempDir a, b;
    std::string script = std::string(kStartGame) + "state\n";
    driver::Run one = Play(script, RealGameDir(a) + " --seed 1");
    driver::Run two = Play(script, RealGameDir(b) + " --seed 2");
    ASSERT_EQ(one.code, 0) << one.Report();
    ASSERT_EQ(two.code, 0) << two.Report();
    ASSERT_EQ(one.lines.size(), 1u) << one.Report();
    ASSERT_EQ(two.lines.size(), 1u) << two.Report();
    auto first = nlohmann::json::parse(one.lines[0])["queue"], second = nlohmann::json::parse(two.lines[0])["queue"];
    ASSERT_EQ(first.size(), 3u) << one.Report();
    EXPECT_NE(first, second) << "seed 1 and seed 2 both dealt " << first.dump();
}

TEST(ScriptedPlay, ADragPlacesAPieceAndTheStateShowsIt) {
    TempDir dir;
    driver::Run r =
        Play(std::string(kStartGame) + "frames 40\ndown piece 0\nstate\nmove 1.7 0.4\nstate\nup\nstate\nlog\n",
             RealGameDir(dir) + " --seed 3");
    ASSERT_EQ(r.code, 0) << r.Report();
    ASSERT_EQ(r.lines.size(), 4u);
    auto held = nlohmann::json::parse(r.lines[0]);
    EXPECT_EQ(held["held"], "0");
    EXPECT_FLOAT_EQ(held["queue"][0]["localScale"][0].get<float>(), 1.f);
    auto preview = nlohmann::json::parse(r.lines[1]);
    auto placed = nlohmann::json::parse(r.lines[2]);
    EXPECT_EQ(placed["held"], nullptr);
    // Whatever piece seed 3 dealt, it landed where its preview was, and scored its cubes.
    EXPECT_EQ(placed["board"], preview["shadows"]);
    EXPECT_EQ(placed["cubes"], placed["board"]);
    int cubes = held["queue"][0]["cubes"];
    EXPECT_EQ(placed["score"], cubes);
    EXPECT_EQ(placed["queue"].size(), 2u);
    // Each state tells the sounds and vibrations since the one before, and no more.
    ASSERT_FALSE(held["sounds"].empty());
    EXPECT_EQ(held["sounds"].back(), "SelectSound");
    EXPECT_FALSE(held["vibrations"].empty()) << "the play button's buzz";
    EXPECT_EQ(preview["sounds"], nlohmann::json::array());
    EXPECT_EQ(preview["vibrations"], nlohmann::json::array());
    EXPECT_EQ(placed["sounds"], nlohmann::json::array({"SetSound"}));
    EXPECT_EQ(placed["vibrations"], nlohmann::json::array());
    auto log = nlohmann::json::parse(r.lines[3]);
    EXPECT_TRUE(log.is_array());
}

TEST(ScriptedPlay, AGameSavedOnPauseComesBackInTheNextRun) {
    TempDir dir;
    std::string args = RealGameDir(dir) + " --seed 8";
    driver::Run first =
        Play(std::string(kStartGame) + "down piece 2\nmove 4.7 3.4\nup\nframes 10\npause\nstate\n", args);
    ASSERT_EQ(first.code, 0) << first.Report();
    ASSERT_TRUE(std::filesystem::exists(dir.path + "/GameData.txt"));
    driver::Run second = Play(std::string(kStartGame) + "state\n", args + "1");  // another seed: no help from chance
    ASSERT_EQ(second.code, 0) << second.Report();
    auto saved = nlohmann::json::parse(first.lines.at(0));
    auto restored = nlohmann::json::parse(second.lines.at(0));
    EXPECT_GT(saved["score"].get<int>(), 0);
    EXPECT_EQ(restored["board"], saved["board"]);
    EXPECT_EQ(restored["cubes"], saved["board"]);
    EXPECT_EQ(restored["score"], saved["score"]);
    ASSERT_EQ(restored["queue"].size(), saved["queue"].size());
    for (size_t i = 0; i < saved["queue"].size(); ++i) {
        EXPECT_EQ(restored["queue"][i]["blockType"], saved["queue"][i]["blockType"]);
        EXPECT_EQ(restored["queue"][i]["blockIndex"], saved["queue"][i]["blockIndex"]);
        EXPECT_EQ(restored["queue"][i]["name"], std::to_string(i));  // restored into the first slots
    }
}

TEST(ScriptedPlay, InspectDescribesASceneObject) {
    TempDir dir;
    driver::Run r =
        Play(std::string(kStartGame) + "inspect gameBoard/BlockBoard:i:7j:7\ninspect BlockBoard:i:0j:0/Cube\n",
             RealGameDir(dir));
    ASSERT_EQ(r.code, 0) << r.Report();
    ASSERT_EQ(r.lines.size(), 2u);
    auto cell = nlohmann::json::parse(r.lines[0]);
    EXPECT_EQ(cell["name"], "BlockBoard:i:7j:7");
    EXPECT_FLOAT_EQ(cell["position"][2].get<float>(), 11.2f);
    EXPECT_EQ(cell["children"], 1);
    auto cube = nlohmann::json::parse(r.lines[1]);
    EXPECT_EQ(cube["active"], false);
    EXPECT_TRUE(cube.contains("material"));
    EXPECT_EQ(cube["color"].size(), 4u);
}

TEST(ScriptedPlay, TextPrintsALabelAsOneJsonString) {
    TempDir dir;
    driver::Run r =
        Play(std::string(kStartGame) + "pref HighScore 7\ntext GamePlayPanel/Score\ntext HomePanel/HighScore\n",
             RealGameDir(dir));
    ASSERT_EQ(r.code, 0) << r.Report();
    ASSERT_EQ(r.lines.size(), 2u);
    EXPECT_EQ(r.lines[0], "\"0\"");
    EXPECT_EQ(nlohmann::json::parse(r.lines[1]).get<std::string>(), "0");  // labels change on a write, not a pref
}

TEST(ScriptedPlay, BadInputEndsTheRunWithTheLineAndExitCodeTwo) {
    struct Case {
        const char* script;
        const char* error;
    } cases[] = {
        {"frames 1\njump\n", "line 2: unknown command: jump"},
        {"frames 1\r\n\r\r\njump\n", "line 3: unknown command: jump"},
        {"# comment\n\nframes many\n", "line 3: not a frame count: many"},
        {"down piece 9\n", "line 1: no queued piece named 9"},
        {"move 1\n", "line 1: usage: move X Z"},
        {"key spacebar\n", "line 1: unknown key: spacebar"},
        {"inspect Nowhere/At/All\n", "line 1: no scene object at Nowhere/At/All"},
        {"pref HighScore lots\n", "line 1: not an integer: lots"},
        {"text gameBoard\n", "line 1: no label at gameBoard"},
        {"pref \xff\xfeKey 1\n", "line 1: not a UTF-8 key"},
        {"pref Tutorial\xc3 1\n", "line 1: not a UTF-8 key"},
        {"wait 86401\n", "line 1: not a duration: 86401 seconds is more than a day"},
        {"\v\f\nwait 1e30\n", "line 2: not a duration: 1e30 seconds is more than a day"},
        {"frames 5184001\n", "line 1: not a frame count: 5184001 frames is more than a day"},
        {"settle 1 2\n", "line 1: usage: settle [S]"},
        {"settle soon\n", "line 1: not a number: soon"},
        {"settle -1\n", "line 1: not a duration: -1"},
        {"settle 86401\n", "line 1: not a duration: 86401 seconds is more than a day"},
        {"frames 99999999999999999999\n", "line 1: not a frame count: 99999999999999999999"},
        // The script's control characters reach the terminal as escapes, not as its sequences.
        {"pref HighScore \x1b[2J\x1b[31m1\n", "line 1: not an integer: \\x1b[2J\\x1b[31m1\n"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.script);
        TempDir dir;
        driver::Run r = Play(c.script, "--data-dir " + dir.path);
        EXPECT_EQ(r.code, 2);
        EXPECT_NE(r.err.find(c.error), std::string::npos) << r.Report();
    }
}

// With nothing on its way (no service here) settle answers at once.
TEST(ScriptedPlay, SettleWithNothingOnItsWayAnswersAtOnce) {
    TempDir dir;
    driver::Run r = Play("settle\nsettle 0\ntap HomePanel/Play\nsettle 3\n", RealGameDir(dir));
    ASSERT_EQ(r.code, 0) << r.Report();
    EXPECT_EQ(r.lines, std::vector<std::string>(3, R"({"settled":true})")) << r.Report();
}

TEST(ScriptedPlay, AMissingScriptFileIsBadInput) {
    TempDir dir;
    driver::Run r = driver::RunBinary("--headless --script " + dir.path + "/none.txt --data-dir " + dir.path);
    EXPECT_EQ(r.code, 2) << r.Report();
}

TEST(ScriptedPlay, QuitEndsTheRunNormally) {
    TempDir dir;
    driver::Run r = Play("state\nquit\nstate\n", "--data-dir " + dir.path);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.lines.size(), 1u);
}

// A line of nothing but white space of any kind is blank, as an empty one is.
TEST(ScriptedPlay, ALineOfAnyWhiteSpaceIsBlank) {
    const char* blanks[] = {"\r\r\r", "\v", "\f\f", " \t\v\f\r", "\r\n\r"};
    for (const char* blank : blanks) {
        SCOPED_TRACE(::testing::PrintToString(std::string(blank)));
        TempDir dir;
        driver::Run r = Play(std::string("state\n") + blank + "\n\v state \f\r\n", "--data-dir " + dir.path);
        EXPECT_EQ(r.code, 0) << r.Report();
        EXPECT_EQ(r.lines.size(), 2u) << r.Report();
    }
}

// Paths and labels may carry bytes that are not UTF-8 (a data directory's name): every answer is
// still valid JSON, with U+FFFD in their place.
TEST(ScriptedPlay, AnswersReplaceBytesThatAreNotUtf8) {
    TempDir base;
    const std::string dir = base.path + "/bad\xff\xfename";
    std::filesystem::create_directories(dir + "/config");
    std::ofstream(dir + "/config/prefs.json") << "{\"Tutorial\": 1}";
    driver::Run r = Play(std::string(kStartGame) + "pause\nlog\nstate\n", "--data-dir '" + dir + "'");
    ASSERT_EQ(r.code, 0) << r.Report();
    ASSERT_EQ(r.lines.size(), 2u);
    auto log = nlohmann::json::parse(r.lines[0], nullptr, false);
    ASSERT_FALSE(log.is_discarded()) << r.lines[0];
    const std::string saved = "info: " + base.path + "/bad\xef\xbf\xbd\xef\xbf\xbdname/GameData.txt";
    EXPECT_NE(std::find(log.begin(), log.end(), saved), log.end()) << r.lines[0];
    EXPECT_FALSE(nlohmann::json::parse(r.lines[1], nullptr, false).is_discarded());
}

// The game's own quit (the back key on the home screen) ends the run after the frame it
// happened in, with exit code 0; going home from a game is no quit.
TEST(ScriptedPlay, TheAppsQuitEndsTheRun) {
    struct Case {
        std::string script;
        size_t printed;
    } cases[] = {
        {"key back\nstate\nframes 1\nstate\n", 1},  // the key acts in the next frame
        {"frames 2\nkey back\nframes 600\nstate\njump\n", 0},
        {"key back\nwait 100\nstate\n", 0},
        {"key back\ntap HomePanel/Play\nstate\n", 0},
        {std::string(kStartGame) + "key back\nframes 5\nstate\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        TempDir dir;
        driver::Run r = Play(c.script, RealGameDir(dir));
        EXPECT_EQ(r.code, 0) << r.Report();
        EXPECT_EQ(r.lines.size(), c.printed) << r.Report();
    }
}

// What the command line cannot use is an error, not a quiet run of something else.
TEST(ScriptedPlay, TheRunnerRefusesAnEmptyDataDirectoryAndAScriptThatIsADirectory) {
    TempDir dir;
    struct Case {
        std::string args;
        std::string error;
        int code;
    } cases[] = {
        {"--data-dir ''", "--data-dir needs a directory, not an empty name", 2},
        {"--data-dir " + dir.path + " --script " + dir.path,
         "line 0: cannot open script " + dir.path + ": it is a directory", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        driver::Run r = Play("state\n", c.args);
        EXPECT_EQ(r.code, c.code) << r.Report();
        EXPECT_NE(r.err.find(c.error), std::string::npos) << r.Report();
        EXPECT_EQ(r.lines.size(), 0u);
    }
}

// The README's table of commands is the player's reference: every command the run takes is in it,
// and it names none that the run would refuse as unknown.
TEST(ScriptedPlay, TheReadmesCommandTableListsExactlyTheCommands) {
    std::ifstream in(std::string(TESSALINE_SOURCE_DIR) + "/README.md");
    ASSERT_TRUE(in);
    std::set<std::string> listed;
    bool inSection = false;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("### ", 0) == 0) inSection = line == "### Scripted play";
        if (!inSection || line.rfind("| `", 0) != 0) continue;
        // The first cell, up to the first '|' that is not written as "\|"; each `...` in it is one
        // form of a command, its first word the command.
        size_t end = 1;
        while ((end = line.find('|', end + 1)) != std::string::npos && line[end - 1] == '\\') {
        }
        std::string cell = line.substr(1, end - 1);
        for (size_t open = cell.find('`'); open != std::string::npos; open = cell.find('`', open + 1)) {
            size_t close = cell.find('`', open + 1);
            ASSERT_NE(close, std::string::npos) << line;
            std::string form = cell.substr(open + 1, close - open - 1);
            listed.insert(form.substr(0, form.find(' ')));
            open = close;
        }
    }
    std::vector<std::string> names = ScriptedPlay::CommandNames();
    EXPECT_EQ(listed, std::set<std::string>(names.begin(), names.end()));
}

}  // namespace
