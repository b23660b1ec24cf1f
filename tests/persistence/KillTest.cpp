// A game killed at any moment of saving leaves files the next run can read: the saved game is
// the last one written or the one before it, or the empty file of a game that ended, and the
// same for the preferences. A child process saves game after game and is killed with SIGKILL
// at random moments; each kill is checked. TESSALINE_KILLS sets the number of kills (500 by
// default; 2000 for a longer run by hand) and TESSALINE_KILL_SEED the moments.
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
            auto record = GameData::FromText(text, materials, &why);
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

}  // namespace
