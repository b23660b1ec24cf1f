// Record and replay: what comes into a run, written as a script, plays the same game again.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/ScriptedPlay.h"
#include "tests/Driver.h"
#include "tests/TestSession.h"

namespace {

// These tests run the game's binary to its end on a script written into a temporary directory,
// then feed the recording it made to a second run and compare what the two printed. Tessaline()
// starts each run and hands back a Ran: the exit code, standard output split into lines, and
// standard error for failure messages. The code stays -1 unless the run exited normally.
struct Ran {
    int code = -1;
    std::vector<std::string> out;
    std::string err;
};

// Runs the real binary on a script file; `env` goes in front of the command.
Ran Tessaline(const std::string& args, const std::string& env = "") {
    TempDir io;
    std::string out = io.path + "/out", err = io.path + "/err";
    // `args` and `env` go into the shell line as they are, so callers quote their own paths. With
    // /dev/null as input, a run that reads standard input meets its end at once instead of
    // waiting.
    std::string cmd = env + " '" + TESSALINE_BINARY + "' " + args + " < /dev/null > " + out + " 2> " + err;
    int status = std::system(cmd.c_str());
    Ran r;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::istringstream lines(driver::ReadAll(out));
    // The newline ending the last line adds no empty entry, while blank lines within the output
    // are kept. A size of 1 therefore means exactly one line was printed.
    for (std::string l; std::getline(lines, l);) r.out.push_back(l);
    r.err = driver::ReadAll(err);
    return r;
}

// Sessions as a player would play them: into a game, drags that land and drags that miss, the
// app sent to the background and back, a lost focus, the back key, the tutorial.
struct Session {
    // Shown in failure messages, and also compared: the replay test picks its extra key checks by
    // the name "a game by keys", so renaming that entry would silently drop them.
    const char* name;
    const char* prefs;  // the preferences of an earlier run, or none
    const char* seed;
    const char* script;
};
// Order matters for the first entry: the verify test takes kSessions[0] and needs it to score.
// Each script must also end with the game-play panel alone on screen, which the replay test
// checks.
const Session kSessions[] = {
    {"a real game with drops and a miss", "{\"Tutorial\": 1}", "5",
     "tap HomePanel/Play\nwait 2.1\nframes 30\ndown piece 0\nmove 1.7 0.4\nup\nframes 12\n"
     "down piece 1\nmove 6 6\nup\nframes 12\ndown piece 2\nmove 40 40\nup\nframes 30\n"},
    {"pause, focus and the back key", "{\"Tutorial\": 1, \"CurentTheme\": 2}", "77",
     "tap HomePanel/Play\nwait 2.1\ndown piece 2\nmove 4.7 3.4\nup\nframes 5\npause\nframes 3\nresume\n"
     "focus lost\nfocus gained\nframes 5\nkey back\nframes 40\n"},
    {"the tutorial of a first run", nullptr, "3", "tap HomePanel/Play\nwait 2.1\ndown piece 1\nmove 3 5\nup\nwait 3\n"},
    {"preferences a script sets while playing", "{\"Tutorial\": 1}", "9",
     "tap HomePanel/Play\nwait 2.1\npref HighScore 777\npref CurentTheme 1\nframes 5\ndown piece 0\nmove 1.7 0.4\nup\n"
     "frames 12\n"},
    {"a game by keys", "{\"Tutorial\": 1}", "5",
     "tap HomePanel/Play\nwait 2.1\nframes 30\nkey 1\nframes 2\nkey up\nframes 1\nkey right\nframes 1\nkey enter\n"
     "frames 12\nkey tab\nframes 2\nkey shift+tab\nframes 1\nkey left\nframes 1\nkey space\nframes 12\nkey 3\nframes "
     "1\n"
     "key backspace\nframes 12\nkey 2\nframes 1\nkey down\nkey enter\nframes 30\n"},
};

// Writes the preferences file before the run that reads it, and returns the option pointing the
// run at that directory. With null no file is written, so the run starts as a first run does.
std::string WithPrefs(TempDir& dir, const char* prefs) {
    if (prefs) {
        std::filesystem::create_directories(dir.path + "/config");
        std::ofstream(dir.path + "/config/prefs.json") << prefs;
    }
    return "--data-dir '" + dir.path + "'";
}

TEST(RecordReplay, ARecordedScriptedSessionReplaysToTheSameState) {
    for (const Session& s : kSessions) {
        TempDir data, io;
        std::string script = io.path + "/script", rec = io.path + "/rec", replay = io.path + "/replay";
        // The stream is a temporary, closed at the end of this statement, so the script is
        // complete on disk before the binary opens it.
        std::ofstream(script) << s.script << "state\n";
        Ran played = Tessaline("--headless " + WithPrefs(data, s.prefs) + " --seed " + s.seed + " --script '" + script +
                               "' --record '" + rec + "'");
        ASSERT_EQ(played.code, 0) << s.name << ": " << played.err;
        ASSERT_EQ(played.out.size(), 1u) << s.name;
        // The recording alone, on a machine that never saw these preferences.
        std::string recording = driver::ReadAll(rec);
        // The appended `state` makes the replay print a line to compare. If the recording carried
        // the first run's own `state` too, the replay would print two lines and fail the size
        // check below.
        std::ofstream(replay) << recording << "state\n";
        Ran replayed = Tessaline("--headless --script '" + replay + "'");
        ASSERT_EQ(replayed.code, 0) << s.name << ": " << replayed.err << "\nrecording:\n" << recording.substr(0, 400);
        ASSERT_EQ(replayed.out.size(), 1u) << s.name;
        // The whole line is compared as text, so a difference in any printed field fails, not only
        // in the score or board.
        EXPECT_EQ(replayed.out[0], played.out[0])
            << s.name << "\nplayed:   " << played.out[0] << "\nreplayed: " << replayed.out[0];
        auto state = nlohmann::json::parse(played.out[0]);
        // Guards against a hollow match: two runs that both stayed on the home panel would also
        // print equal states.
        EXPECT_EQ(state["panels"], nlohmann::json::array({"GamePlayPanel"})) << s.name << " should end in a game";
        if (std::string(s.name) == "a game by keys") {
            EXPECT_NE(recording.find("event key shift+tab\n"), std::string::npos) << recording;
            EXPECT_GT(state["score"].get<int>(), 0) << "the keys should have placed pieces";
        }
    }
}

// A replay applies the preferences a recording begins with before its scene is built; one the
// script set later, even before the first frame, must stay where it was set.
TEST(RecordReplay, APreferenceSetAfterTheStartStaysOutOfTheRecordingsStart) {
    // The focus events come before the preference and no frame has run yet, so the start of the
    // recording has to end at something earlier than the first frame.
    TempDir data, io;
    std::string script = io.path + "/script", rec = io.path + "/rec";
    std::ofstream(script) << "event focus lost\nevent focus gained\npref HighScore 55\nframes 2\n";
    Ran played = Tessaline("--headless " + WithPrefs(data, "{\"Tutorial\": 1}") + " --seed 2 --script '" + script +
                           "' --record '" + rec + "'");
    ASSERT_EQ(played.code, 0) << played.err;
    std::string recording = driver::ReadAll(rec);
    // The newlines on both sides match a whole line, so a value such as 550 would not do. Without
    // this check, the loop below would pass on a recording that lacked the preference altogether.
    ASSERT_NE(recording.find("\npref HighScore 55\n"), std::string::npos) << recording;
    ScriptSource source;
    std::string error;
    ASSERT_TRUE(source.Open(rec, error)) << error;
    ScriptedPlay::Start start = ScriptedPlay::ReadStart(source);
    for (auto& [key, value] : start.prefs)
        EXPECT_FALSE(key == "HighScore" && value == 55) << "read as a preference the run began with:\n" << recording;
}

TEST(RecordReplay, VerifyPrintsTheFinalScoresAsOneJsonLine) {
    const Session& s = kSessions[0];
    TempDir data, io;
    std::string script = io.path + "/script", rec = io.path + "/rec";
    std::ofstream(script) << s.script << "state\n";
    Ran played = Tessaline("--headless " + WithPrefs(data, s.prefs) + " --seed 5 --script '" + script + "' --record '" +
                           rec + "'");
    ASSERT_EQ(played.code, 0) << played.err;
    auto state = nlohmann::json::parse(played.out.at(0));
    // A score above zero keeps the comparison below from passing on a result of nothing but zeros.
    ASSERT_GT(state["score"].get<int>(), 0) << "the session should score";
    Ran verified = Tessaline("--verify '" + rec + "'");
    ASSERT_EQ(verified.code, 0) << verified.err;
    ASSERT_EQ(verified.out.size(), 1u);
    // JSON objects compare by content: key order is ignored, but a missing or additional key in
    // the printed line fails.
    nlohmann::json expected = {{"score", state["score"]},
                               {"highScore", state["highScore"]},
                               {"isGameOver", state["isGameOver"]},
                               {"earned", true}};
    EXPECT_EQ(nlohmann::json::parse(verified.out[0]), expected) << "actual: " << verified.out[0];
}

TEST(RecordReplay, AGameToItsEndVerifiesAsEnded) {
    // Drops on random cells until no piece fits: the recording must carry the end as well.
    TempDir data, io;
    std::string script = io.path + "/script", rec = io.path + "/rec";
    std::ostringstream s;
    s << "tap HomePanel/Play\nwait 2.1\n";
    // Presses on the queue's three places (x 1.5, 5.75 and 10 at z -4.6), empty or not.
    const char* slots[] = {"1.5", "5.75", "10"};
    // Every slot meets every cell (3 and 64 share no factor).
    for (int i = 0; i < 400; ++i)
        s << "down " << slots[i % 3] << " -4.6\nmove " << (i % 8) * 1.5 + 0.2 << " " << (i / 8 % 8) * 1.6 + 0.3
          << "\nup\nframes 6\n";
    s << "wait 3\nstate\n";
    std::ofstream(script) << s.str();
    Ran played = Tessaline("--headless " + WithPrefs(data, "{\"Tutorial\": 1}") + " --seed 12 --script '" + script +
                           "' --record '" + rec + "'");
    ASSERT_EQ(played.code, 0) << played.err;
    auto state = nlohmann::json::parse(played.out.at(0));
    Ran verified = Tessaline("--verify '" + rec + "'");
    ASSERT_EQ(verified.code, 0) << verified.err;
    auto result = nlohmann::json::parse(verified.out.at(0));
    EXPECT_EQ(result["isGameOver"], state["isGameOver"]);
    EXPECT_EQ(result["score"], state["score"]);
    // Without this, the comparison of isGameOver above would also hold for two games that were
    // both still going.
    EXPECT_TRUE(state["isGameOver"].get<bool>()) << "400 blind drops should end the game; score " << state["score"];
}

TEST(RecordReplay, AReplayLeavesThePlayersOwnFilesAlone) {
    TempDir home, io;
    std::string rec = io.path + "/rec";
    std::ofstream(rec) << "seed 4\nscreen 1080 1920\npref Tutorial 1\npref HighScore 99\n"
                          "event down 540 940\nstep 0.0166666675\nevent up 540 940\nstep 0.0166666675\nstate\n";
    // Home and the XDG directories all point into the temporary directory, so a stray write would
    // land where the test can see it and not among the files of whoever runs the tests.
    std::string env = "HOME='" + home.path + "' XDG_DATA_HOME='" + home.path + "/data' XDG_CONFIG_HOME='" + home.path +
                      "/config' XDG_STATE_HOME='" + home.path + "/state' XDG_CACHE_HOME='" + home.path + "/cache'";
    Ran r = Tessaline("--headless --script '" + rec + "'", env);
    ASSERT_EQ(r.code, 0) << r.err;
    // Shows that the preferences did reach the replayed game, so the missing file checked next
    // cannot be explained by their having been ignored.
    EXPECT_EQ(nlohmann::json::parse(r.out.at(0))["highScore"], 99) << "the recording's preferences apply";
    EXPECT_FALSE(std::filesystem::exists(home.path + "/config/tessaline/prefs.json"))
        << "a replay wrote into the player's preferences";
}

TEST(RecordReplay, BadLinesOfARecordingNameTheirLine) {
    struct Case {
        const char* line;
        // Each text is searched for within standard error, so a leading part of the message is
        // enough, as with "usage: event" for the focus line.
        const char* error;
    } cases[] = {
        {"step -1", "line 3: not a duration: -1"},
        {"step soon", "line 3: not a number: soon"},
        {"step", "line 3: usage: step DT"},
        {"event fly 1 2", "line 3: usage: event down|move|up X Y"},
        {"event down 1", "line 3: usage: event down|move|up X Y"},
        {"event down a b", "line 3: not a position: a b"},
        {"event key q", "line 3: unknown key: q"},
        {"event focus away", "line 3: usage: event"},
        {"screen 0 10", "line 3: not a screen size: 0 10"},
        {"seed x", "line 3: not a seed: x"},
    };
    for (const auto& c : cases) {
        TempDir io;
        std::string rec = io.path + "/rec";
        std::ofstream(rec) << "seed 1\nstep 0.02\n" << c.line << "\nstate\n";
        Ran r = Tessaline("--verify '" + rec + "'");
        EXPECT_EQ(r.code, 2) << "line: " << c.line << "\nstderr: " << r.err;
        EXPECT_NE(r.err.find(c.error), std::string::npos)
            << "line: " << c.line << "\nexpected: " << c.error << "\nactual: " << r.err;
        // The streamed message is evaluated only when the expectation fails, so at(0) is never
        // called on an empty output.
        EXPECT_TRUE(r.out.empty()) << "line: " << c.line << " printed " << r.out.at(0);
    }
}

}  // namespace
