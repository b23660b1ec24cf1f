// Where a script comes from and what it may hold: a pipe, a FIFO or standard input read as the
// same file would be, seeds of the whole unsigned range, lines that never end, bad numbers, and
// what a termination signal does to a run that plays one.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/ScriptSource.h"
#include "platform/engine/Routine.h"
#include "tests/Driver.h"
#include "tests/TestSession.h"
#include "tests/app/LiveRun.h"

namespace {

// A recording's start and a few drops: a replay that lost its first lines plays another game.
const char* kRecording =
    "seed 7\nscreen 1080 1920\npref Tutorial 1\ntap HomePanel/Play\nwait 2.1\ndown piece 0\nmove 1.7 0.4\nup\n"
    "frames 12\ndown piece 1\nmove 6 6\nup\nframes 12\nstate\n";

TEST(ScriptInput, AScriptFromAPipeOrAFifoPlaysAsTheSameFileDoes) {
    TempDir io;
    const std::string file = io.path + "/bug.play", fifo = io.path + "/fifo";
    std::ofstream(file) << kRecording;
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
    driver::Run fromFile = Shell("BIN --headless --script '" + file + "'");
    ASSERT_EQ(fromFile.code, 0) << fromFile.Report();
    ASSERT_EQ(fromFile.lines.size(), 1u) << fromFile.Report();
    auto state = nlohmann::json::parse(fromFile.lines[0]);
    ASSERT_GT(state["score"].get<int>(), 0) << "the recording should score";
    const std::string ways[] = {
        "cat '" + file + "' | BIN --headless --script /dev/stdin",
        "cat '" + file + "' | BIN --headless",
        "BIN --headless --script /dev/stdin < '" + file + "'",
        "(cat '" + file + "' > '" + fifo + "' &) ; BIN --headless --script '" + fifo + "'",
        "cat '" + file + "' | BIN --verify /dev/stdin",
    };
    for (const std::string& way : ways) {
        driver::Run r = Shell(way);
        ASSERT_EQ(r.code, 0) << r.Report();
        ASSERT_EQ(r.lines.size(), 1u) << r.Report();
        if (way.find("--verify") != std::string::npos)
            EXPECT_EQ(nlohmann::json::parse(r.lines[0])["score"], state["score"]) << r.Report();
        else
            EXPECT_EQ(r.lines[0], fromFile.lines[0]) << r.Report();
    }
}

// The recorder writes any 64-bit seed when none is asked for; every one must replay.
TEST(ScriptInput, EverySeedTheRecorderWritesReadsBack) {
    TempDir io;
    const std::string script = io.path + "/script", rec = io.path + "/rec";
    std::ofstream(script) << "frames 2\n";
    bool high = false, low = false;
    // Half of all seeds lie at 2^63 and above: 64 tries miss both halves with odds of 2^-63.
    for (int i = 0; i < 64 && !(high && low); ++i) {
        TempDir data;
        driver::Run played =
            Shell("BIN --headless --data-dir '" + data.path + "' --script '" + script + "' --record '" + rec + "'");
        ASSERT_EQ(played.code, 0) << played.Report();
        std::string recording = driver::ReadAll(rec);
        size_t at = recording.find("\nseed ");
        ASSERT_NE(at, std::string::npos) << recording;
        uint64_t seed = std::stoull(recording.substr(at + 6));
        (seed >> 63 ? high : low) = true;
        driver::Run verified = Shell("BIN --verify '" + rec + "'");
        EXPECT_EQ(verified.code, 0) << "seed " << seed << verified.Report();
    }
    EXPECT_TRUE(high) << "no seed at or above 2^63 was recorded";
    EXPECT_TRUE(low) << "no seed below 2^63 was recorded";
    // The range's edges, read both where a recording starts and later in the play.
    struct Case {
        const char* seed;
        bool good;
    } cases[] = {{"0", true},
                 {"9223372036854775808", true},
                 {"18446744073709551615", true},
                 {"18446744073709551616", false},
                 {"-1", false},
                 {"+5", false},
                 {"5x", false}};
    for (const Case& c : cases)
        for (const std::string& before : {std::string(), std::string("frames 1\n")}) {
            TempDir data;
            driver::Run r =
                driver::RunBinary("--headless --data-dir '" + data.path + "'", before + "seed " + c.seed + "\nstate\n");
            if (c.good) {
                EXPECT_EQ(r.code, 0) << r.Report();
                EXPECT_EQ(r.lines.size(), 1u) << r.Report();
            } else {
                EXPECT_EQ(r.code, 2) << r.Report();
                EXPECT_NE(r.err.find(std::string(": not a seed: ") + c.seed), std::string::npos) << r.Report();
            }
        }
}

// Numbers are numbers to their last character: a unit or a stray letter is a typing error.
TEST(ScriptInput, NumbersWithTrailingJunkAreBadInput) {
    struct Case {
        const char* line;
        const char* error;
    } cases[] = {
        {"wait 1s", "line 2: not a number: 1s"},
        {"move 3 4z", "line 2: not a number: 4z"},
        {"down 3x 4", "line 2: not a number: 3x"},
        {"step 0.1s", "line 2: not a number: 0.1s"},
        {"frames 3x", "line 2: not a frame count: 3x"},
        {"pref HighScore 5x", "line 2: not an integer: 5x"},
        {"screen 100 200x", "line 2: not a screen size: 100 200x"},
        {"event down 1 2x", "line 2: not a position: 1 2x"},
    };
    for (const auto& c : cases) {
        TempDir data;
        driver::Run r = driver::RunBinary("--headless --data-dir '" + data.path + "'",
                                          std::string("frames 1\n") + c.line + "\nstate\n");
        EXPECT_EQ(r.code, 2) << r.Report();
        EXPECT_NE(r.err.find(c.error), std::string::npos) << "expected: " << c.error << r.Report();
        EXPECT_TRUE(r.lines.empty()) << r.Report();
    }
}

// Input with no end or that cannot be read stops at its line with an answer, not memory
// without bound; the longest line the game can need still reads; a byte-order mark is no command.
TEST(ScriptInput, EndlessUnreadableAndMarkedInput) {
    TempDir io;
    const std::string longest = io.path + "/longest", tooLong = io.path + "/toolong";
    // A saved game as large as the game reads one, on the `saved` line a recording would carry.
    std::ofstream(longest) << "frames 1\nsaved " << std::string(SaveData::kFileLimit, 'x') << "\nstate\n";
    std::ofstream(tooLong) << "frames 1\nstate\n" << std::string(ScriptSource::kLongestLine + 1, 'x') << "\nstate\n";
    const std::string limit = std::to_string(ScriptSource::kLongestLine);
    struct Case {
        std::string command;
        int code;
        size_t lines;  // answers printed before the end
        std::string error;
    } cases[] = {
        {"BIN --headless --script /dev/zero", 2, 0, "line 1: the line is longer than " + limit + " bytes"},
        {"BIN --verify /dev/zero", 2, 0, "line 1: the line is longer than " + limit + " bytes"},
        {"head -c 3000000 /dev/zero | BIN --headless", 2, 0, "line 1: the line is longer than"},
        {"BIN --headless --script '" + tooLong + "'", 2, 1, "line 3: the line is longer than " + limit + " bytes"},
        {"BIN --headless --script /proc/self/mem", 2, 0, "line 1: cannot read the script: "},
        {"BIN --headless --script '" + longest + "'", 0, 1, ""},
        {"printf '\\357\\273\\277state\\n' | BIN --headless", 0, 1, ""},
        {"printf '\\357\\273\\277seed 3\\nstate\\n' | BIN --headless", 0, 1, ""},
        {"printf 'state\\n\\357\\273\\277state\\n' | BIN --headless", 2, 1,
         "line 2: unknown command: \xEF\xBB\xBFstate"},
    };
    for (Case& c : cases) {
        TempDir data;
        // Every run in a directory of its own, never the player's.
        c.command.replace(c.command.find("BIN ") + 4, 0, "--data-dir '" + data.path + "' ");
        driver::Run r = Shell(c.command);
        EXPECT_EQ(r.code, c.code) << r.Report().substr(0, 2000);
        EXPECT_EQ(r.lines.size(), c.lines) << r.Report().substr(0, 2000);
        const size_t found = c.error.empty() ? r.err.find("line ") : r.err.find(c.error);
        EXPECT_EQ(found != std::string::npos, !c.error.empty()) << c.error << r.Report().substr(0, 2000);
    }
}

// The recording's `step` lines read back as the very floats the run took, so that a replayed
// `wait` ends on the same frame.
TEST(ScriptInput, EveryRecordedStepReadsBackAsTheSameFloat) {
    TempDir data, io;
    const std::string script = io.path + "/script", rec = io.path + "/rec";
    std::ofstream(script) << "frames 3\nstep 0.0123456789\nstep 0.07\nstep 0.1\nframes 2\n";
    driver::Run played = Shell("BIN --headless --data-dir '" + data.path + "' --seed 1 --script '" + script +
                               "' --record '" + rec + "'");
    ASSERT_EQ(played.code, 0) << played.Report();
    const float frame = 1.f / 60.f;
    const std::vector<float> expected = {frame, frame, frame, 0.0123456789f, 0.07f, 0.1f, frame, frame};
    std::vector<float> steps;
    std::istringstream lines(driver::ReadAll(rec));
    for (std::string l; std::getline(lines, l);)
        if (l.rfind("step ", 0) == 0) steps.push_back(std::stof(l.substr(5)));
    ASSERT_EQ(steps.size(), expected.size()) << driver::ReadAll(rec);
    for (size_t i = 0; i < steps.size(); ++i)
        EXPECT_EQ(steps[i], expected[i]) << "step " << i << " of\n" << driver::ReadAll(rec);
}

// `--verify` says whether the score came from play alone on an empty board.
TEST(ScriptInput, VerifySaysWhetherTheScoreWasEarned) {
    const std::string start = "seed 5\nscreen 1080 1920\npref Tutorial 1\n";
    const std::string play = "tap HomePanel/Play\nwait 2.1\ndown piece 0\nmove 1.7 0.4\nup\nframes 12\n";
    struct Case {
        const char* what;
        std::string recording;
        bool earned;
    } cases[] = {
        {"play alone", start + play, true},
        {"the back key", start + play + "key back\nframes 2\n", true},
        {"a preference the run began with", start + "pref HighScore 500\n" + play, true},
        {"a saved game at the start", start + "saved {\"score\":1000000}\n" + play, false},
        {"a best score set mid-run", start + play + "pref HighScore 777777\nframes 1\n", false},
        {"the L key", start + play + "key l\nframes 2\n", false},
        {"the S key as an event", start + play + "event key s\nstep 0.0166666675\n", false},
        {"the D key", start + play + "key d\nframes 2\n", false},
    };
    for (const Case& c : cases) {
        TempDir io;
        std::ofstream(io.path + "/rec") << c.recording;
        driver::Run r = Shell("BIN --verify '" + io.path + "/rec'");
        ASSERT_EQ(r.code, 0) << c.what << r.Report();
        ASSERT_EQ(r.lines.size(), 1u) << c.what << r.Report();
        auto result = nlohmann::json::parse(r.lines[0]);
        EXPECT_EQ(result["earned"], c.earned) << c.what << ": " << r.lines[0];
        EXPECT_GT(result["score"].get<int>(), 0) << c.what << ": " << r.lines[0];
    }
}

// The recorder adds to its file at the same moments as before (a trip to the background here),
// never writing it anew: the same file grows, what it held stays its beginning.
TEST(ScriptInput, TheRecorderAppendsToItsFile) {
    TempDir data, io;
    const std::string rec = io.path + "/rec";
    LiveRun run(io.path, "--headless --data-dir '" + data.path + "' --seed 2 --record '" + rec + "'");
    ASSERT_TRUE(run.Write("tap HomePanel/Play\nframes 3\npause\nstate\n"));
    ASSERT_TRUE(run.WaitForLines(1)) << run.Err();
    struct stat first = {};
    ASSERT_EQ(stat(rec.c_str(), &first), 0);
    const std::string before = driver::ReadAll(rec);
    EXPECT_NE(before.find("\npause\n"), std::string::npos) << "not written at the pause:\n" << before;
    ASSERT_TRUE(run.Write("resume\nframes 3\npause\nstate\n"));
    ASSERT_TRUE(run.WaitForLines(2)) << run.Err();
    struct stat second = {};
    ASSERT_EQ(stat(rec.c_str(), &second), 0);
    const std::string after = driver::ReadAll(rec);
    EXPECT_EQ(second.st_ino, first.st_ino) << "the recording was written anew";
    EXPECT_EQ(after.substr(0, before.size()), before);
    EXPECT_NE(after.find("\nresume\n", before.size() - 1), std::string::npos) << after;
    run.CloseInput();
    ASSERT_TRUE(run.Ended(30));
    EXPECT_EQ(run.code(), 0) << run.Err();
    driver::Run verified = Shell("BIN --verify '" + rec + "'");
    EXPECT_EQ(verified.code, 0) << verified.Report();
}

// A kill ends a headless run within a second whatever it is doing, saving as a closed window
// does: the game goes to the background and its saved game and preferences are on the disk.
TEST(ScriptInput, TerminationSignalsEndAHeadlessRunAndSave) {
    struct Case {
        const char* what;
        const char* then;  // after a drop and a `state`
        int signal;
    } cases[] = {
        {"waiting for its next line", "", SIGTERM},
        {"in a day-long wait", "wait 86400\n", SIGTERM},
        {"on Ctrl-C", "", SIGINT},
        {"on a hangup", "frames 5184000\n", SIGHUP},
    };
    for (const Case& c : cases) {
        TempDir data, io;
        StorePrefs(data.path, {{"Tutorial", 1}});
        LiveRun run(io.path, "--headless --data-dir '" + data.path + "' --seed 4");
        ASSERT_TRUE(run.Write(std::string("tap HomePanel/Play\nwait 2.1\ndown piece 0\nmove 1.7 0.4\nup\nframes 12\n"
                                          "state\n") +
                              c.then));
        ASSERT_TRUE(run.WaitForLines(1)) << c.what << ": " << run.Err();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        run.Signal(c.signal);
        ASSERT_TRUE(run.Ended(10)) << c.what << ": still running";
        EXPECT_EQ(run.code(), 0) << c.what << ": " << run.Err();
        EXPECT_NE(run.Err().find("info: Focus lost\n"), std::string::npos) << c.what << ": " << run.Err();
        std::string saved = driver::ReadAll(data.path + "/GameData.txt");
        EXPECT_NE(saved.find("\"score\":"), std::string::npos) << c.what << ": no saved game: " << saved;
    }
}

}  // namespace
