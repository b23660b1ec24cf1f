// A game killed at any moment of saving leaves files the next run can read: the saved game is
// the last one written or the one before it, or the empty file of a game that ended, and the
// same for the preferences. A child process saves game after game and is killed with SIGKILL
// at random moments; each kill is checked. TESSALINE_KILLS sets the number of kills (500 by
// default; 2000 for a longer run by hand) and TESSALINE_KILL_SEED the moments.
// A game killed in the middle of play, between the pauses that save it, loses at most its last
// second: a child plays a game move after move and is killed at random moments too.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <string>

#include "persistence/GameData.h"
#include "tests/Player.h"
#include "tests/persistence/SaveTest.h"

namespace {

// Every seventh game ends: its saved game is emptied instead of written.
bool Ends(long game) { return game % 7 == 6; }

long FromEnv(const char* name, long fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::strtol(v, nullptr, 10) : fallback;
}

// The child: saves games numbered from `first` on, the score and the best score both being
// the number, and tells the parent through `out` when each begins ("B n") and is done ("D n").
[[noreturn]] void SaveForever(long first, int out) {
    auto tell = [out](char what, long n) {
        char line[32];
        int len = std::snprintf(line, sizeof line, "%c %ld\n", what, n);
        if (::write(out, line, size_t(len)) != len) ::_exit(3);
    };
    for (long n = first; n < first + 100000; ++n) {
        tell('B', n);
        UIManager::I()->Score(int(n));     // a new best score
        Engine::Current()->prefs.Flush();  // written at once, as at the end of a game
        if (Ends(n))
            SaveData::I()->DeleteData();
        else
            SaveData::I()->Save();
        tell('D', n);
    }
    ::_exit(0);
}

TEST_F(SaveTest, AGameKilledWhileSavingLeavesFilesTheNextRunReads) {
    const long kills = FromEnv("TESSALINE_KILLS", 500);
    const unsigned seed = unsigned(FromEnv("TESSALINE_KILL_SEED", long(std::random_device{}() & 0x7fffffff)));
    std::mt19937 draw(seed);
    // Microseconds after the child starts: a game takes two flushed writes, some 20 ms on a disk.
    std::uniform_int_distribution<int> moment(0, 30000);
    SCOPED_TRACE("TESSALINE_KILL_SEED=" + std::to_string(seed));

    Boot();
    StartGame();
    const size_t materials = save().blockMaterial.size();
    const std::string prefsPath = engine().prefs.path();
    // Game 0: the files as a first save leaves them.
    UIManager::I()->Score(0);
    save().Save();
    engine().prefs.SetInt("HighScore", 0);
    engine().prefs.Flush();
    long next = 1, saves = 0;
    std::set<long> maybe = {0};
    for (long k = 0; k < kills; ++k) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            SaveForever(next, fds[1]);
        }
        ::close(fds[1]);
        ::usleep(useconds_t(moment(draw)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself: " << status;
        std::string told;
        char buf[4096];
        for (ssize_t got; (got = ::read(fds[0], buf, sizeof buf)) > 0;) told.append(buf, size_t(got));
        ::close(fds[0]);
        // The games the files may hold: the last one done, and every one begun since (the kill
        // may have come after its files were replaced but before it said so).
        std::istringstream lines(told);
        for (char what; lines >> what;) {
            long n;
            lines >> n;
            if (what == 'D') {
                maybe = {n};
                ++saves;
            } else {
                maybe.insert(n);
                next = n + 1;
            }
        }
        std::string expected;
        for (long n : maybe) expected += (expected.empty() ? "game " : " or ") + std::to_string(n);
        const std::string where = "kill " + std::to_string(k + 1) + ", expected " + expected;
        auto holds = [&](std::function<bool(long)> test) { return std::any_of(maybe.begin(), maybe.end(), test); };

        auto game = FileText();
        ASSERT_TRUE(game.has_value()) << where << ": no saved-game file";
        if (game->empty()) {
            EXPECT_TRUE(holds(Ends)) << where << ": empty, yet no such game ended";
        } else {
            std::string text = *game;
            if (text.ends_with('\n')) text.pop_back();
            std::string why;
            auto record = GameData::FromText(text, materials, why);
            ASSERT_TRUE(record.has_value()) << where << ": the saved game does not load (" << why << "): " << *game;
            EXPECT_TRUE(holds([&](long n) { return record->score == n && !Ends(n); }))
                << where << ": the saved game holds game " << record->score;
        }
        std::string prefs = driver::ReadAll(prefsPath);
        auto parsed = nlohmann::json::parse(prefs, nullptr, false);
        ASSERT_TRUE(parsed.is_object()) << where << ": the preferences do not load: " << prefs;
        int best = parsed.value("HighScore", -1);
        EXPECT_TRUE(holds([&](long n) { return best == n; })) << where << ": the preferences hold best score " << best;
        if (HasFailure()) break;
    }
    EXPECT_GT(saves, kills / 10) << "the children had time to save";
}

// The child: plays the game on the board move after move, a quarter of a second of play apart,
// and tells the parent through `out` when a move begins ("B"), and once it is made, the score
// and the game's real time ("P score seconds"), or that the game has ended ("E").
[[noreturn]] void PlayForever(int out) {
    auto tell = [out](const std::string& line) {
        if (::write(out, line.data(), line.size()) != ssize_t(line.size())) ::_exit(3);
    };
    Engine& e = *Engine::Current();
    Player player{{e}};
    for (;;) {
        tell("B\n");
        if (!player.PlaceBest(0) || GamePlay::I()->isGameOver) break;
        char line[64];
        std::snprintf(line, sizeof line, "P %d %.6f\n", UIManager::I()->score, e.realtime);
        tell(line);
        for (int i = 0; i < 15; ++i) e.Frame(1.f / 60.f);
    }
    tell("E\n");
    for (;;) ::pause();
}

TEST_F(SaveTest, AGameKilledInTheMiddleOfPlayLosesAtMostItsLastSecond) {
    const long kills = std::max(10L, FromEnv("TESSALINE_KILLS", 500) / 10);
    const unsigned seed = unsigned(FromEnv("TESSALINE_KILL_SEED", long(std::random_device{}() & 0x7fffffff)));
    std::mt19937 draw(seed);
    // Microseconds after the child starts: up to some 15 seconds of play in a headless run.
    std::uniform_int_distribution<int> moment(0, 100000);
    SCOPED_TRACE("TESSALINE_KILL_SEED=" + std::to_string(seed));

    Boot();
    StartGame();
    Frames(40);
    const size_t materials = save().blockMaterial.size();
    long checked = 0;
    for (long k = 0; k < kills; ++k) {
        // Every child plays the same game from here; the file starts as this game's save.
        save().Save();
        const double start = engine().realtime;
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            PlayForever(fds[1]);
        }
        ::close(fds[1]);
        ::usleep(useconds_t(moment(draw)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself: " << status;
        std::string told;
        char buf[4096];
        for (ssize_t got; (got = ::read(fds[0], buf, sizeof buf)) > 0;) told.append(buf, size_t(got));
        ::close(fds[0]);

        // The moves made, with their scores and times; the game as saved counts as the first.
        struct Move {
            int score;
            double at;
        };
        std::vector<Move> made{{0, start}};
        made.front().score = ui().score;
        bool begun = false, ended = false;  // a move under way when the kill came; the game over
        std::istringstream lines(told);
        for (std::string word; lines >> word;) {
            if (word == "B") {
                begun = true;
            } else if (word == "P") {
                Move m{};
                lines >> m.score >> m.at;
                made.push_back(m);
                begun = false;
            } else if (word == "E") {
                ended = true;
                begun = false;
            }
        }
        const std::string where = "kill " + std::to_string(k + 1) + " after " + std::to_string(made.size() - 1) +
                                  " moves, " + std::to_string(made.back().at - start) + " s of play";
        auto game = FileText();
        ASSERT_TRUE(game.has_value()) << where << ": no saved-game file";
        if (game->empty()) {
            // The last move may have ended the game, which empties the saved game.
            EXPECT_TRUE(ended || begun) << where << ": empty, yet the game had not ended";
            continue;
        }
        ASSERT_FALSE(ended) << where << ": the ended game is still saved";
        std::string text = *game;
        if (text.ends_with('\n')) text.pop_back();
        std::string why;
        auto record = GameData::FromText(text, materials, why);
        ASSERT_TRUE(record.has_value()) << where << ": the saved game does not load (" << why << "): " << *game;
        // The kill came after the last line told: every move a second and a frame before that
        // must be in the file, which holds that move or a later one.
        const double toldAt = made.back().at;
        int due = made.front().score;
        for (const Move& m : made)
            if (m.at <= toldAt - 1.0 - 1.0 / 60 - 1e-6) due = m.score;
        const bool known =
            std::any_of(made.begin(), made.end(), [&](const Move& m) { return m.score == record->score; });
        EXPECT_TRUE(known || (begun && record->score > made.back().score))
            << where << ": the saved game's score " << record->score << " is no move's";
        EXPECT_GE(record->score, due) << where << ": the saved game is more than a second behind the play";
        ++checked;
        if (HasFailure()) break;
    }
    EXPECT_GT(checked, kills / 2) << "most kills came in the middle of a game";
}

}  // namespace
