// Preferences reach the disk coalesced: a value is in the store at once, the file follows a
// few seconds later, or at once when the app pauses, loses focus, quits or a game ends.
#include <gtest/gtest.h>

#include <string>

#include "platform/storage/Preferences.h"
#include "tests/Player.h"
#include "tests/TestSession.h"
#include "ui/UIManager.h"

namespace {

int OnDisk(const std::string& path, const char* key) {
    Preferences file;
    file.Open(path, nullptr);
    return file.GetInt(key, -1);
}

// A run whose files nobody keeps (a replay in a directory of its own) holds its preferences in
// memory: they read back as set, and nothing reaches the disk, by the clock, by a flush or at the end.
TEST(PreferencesFlush, AStoreKeptInMemoryOnlyNeverWritesItsFile) {
    TempDir dir;
    const std::string path = dir.path + "/prefs.json";
    {
        Preferences p;
        p.Open(path, nullptr);
        p.KeepInMemoryOnly();
        p.SetInt("HighScore", 7);
        p.Tick(Preferences::kWriteDelay * 3);
        p.Flush();
        EXPECT_EQ(p.GetInt("HighScore", 0), 7);
        EXPECT_EQ(p.diskWrites(), 0);
    }
    EXPECT_EQ(OnDisk(path, "HighScore"), -1) << "the store wrote its file";
}

TEST(PreferencesFlush, ChangesWaitUntilTheOldestIsOldEnoughThenGoTogether) {
    TempDir dir;
    const std::string path = dir.path + "/prefs.json";
    Preferences p;
    p.Open(path, nullptr);
    const double d = Preferences::kWriteDelay;
    struct Step {
        double time;
        int set;  // a new value of "HighScore", or -1 for none
        long writes;
        int onDisk;  // -1: no file yet
    } steps[] = {
        {0, 1, 0, -1},            // the first change waits
        {d * 0.5, 2, 0, -1},      // more changes join it
        {d - 0.01, 3, 0, -1},     // still waiting
        {d, -1, 1, 3},            // the oldest is old enough: the latest value goes
        {d + 1, -1, 1, 3},        // nothing new: nothing written
        {d + 2, 3, 1, 3},         // the same value again is no change
        {d + 3, 4, 1, 3},         // a new change starts a new wait
        {2 * d + 2.99, 5, 1, 3},  //
        {2 * d + 3, -1, 2, 5},    //
        {10 * d, -1, 2, 5},       // a quiet store stays unwritten
    };
    for (const Step& s : steps) {
        p.Tick(s.time);
        if (s.set >= 0) p.SetInt("HighScore", s.set);
        p.Tick(s.time);
        EXPECT_EQ(p.diskWrites(), s.writes)
            << "at " << s.time << " s: writes expected " << s.writes << ", actual " << p.diskWrites();
        EXPECT_EQ(OnDisk(path, "HighScore"), s.onDisk)
            << "at " << s.time << " s: on disk expected " << s.onDisk << ", actual " << OnDisk(path, "HighScore");
        if (s.set >= 0) {
            EXPECT_EQ(p.GetInt("HighScore", 0), s.set) << "at " << s.time << " s: not in the store";
        }
    }
}

class PreferencesFlushGame : public GameTest {};

TEST_F(PreferencesFlushGame, PausingLosingFocusAndQuittingWriteAtOnce) {
    struct Case {
        const char* what;
        InputEvent event;
        bool written;
    } cases[] = {
        {"pause", InputEvent::Paused(true), true},
        {"focus lost", InputEvent::Focused(false), true},
        {"quit", InputEvent::Quit(), true},
        {"focus gained", InputEvent::Focused(true), false},
    };
    int value = 100;
    for (const Case& c : cases) {
        Boot();
        Frames(2);
        const std::string path = engine().prefs.path();
        engine().prefs.SetInt("HighScore", ++value);
        engine().Dispatch(c.event);
        int expected = c.written ? value : -1;  // -1: not in the file
        int actual = OnDisk(path, "HighScore");
        EXPECT_EQ(actual, expected) << c.what << ": on disk expected " << expected << ", actual " << actual;
        session.reset();
        EXPECT_EQ(OnDisk(path, "HighScore"), value) << c.what << ": the value was lost when the game closed";
        std::filesystem::remove(path);
    }
}

TEST_F(PreferencesFlushGame, ARecordSettingGameKeepsItsBestInTheStoreAndWritesItRarely) {
    Boot({{"Tutorial", 1}}, 11);
    StartGame();
    Frames(40);
    const std::string path = engine().prefs.path();
    const long before = engine().prefs.diskWrites();
    Player player{{engine()}};
    int placed = 0;
    while (placed < 60 && !gp().isGameOver && player.PlaceBest()) {
        ++placed;
        // The best is in the store the moment it is passed, however late the file follows.
        int score = UIManager::I()->Score(), best = engine().prefs.GetInt("HighScore", 0);
        ASSERT_EQ(best, score) << "after placement " << placed << ": best in the store " << best << ", score " << score;
    }
    ASSERT_GE(placed, 30) << "the player ended too soon to set a long record";
    long writes = engine().prefs.diskWrites() - before;
    EXPECT_LE(writes, 10) << placed << " placements: " << writes << " writes to disk";
    EXPECT_GE(writes, 1) << placed << " placements and nothing written";
    // Play on until the game ends: its best is on disk at once.
    for (int more = 0; more < 2000 && !gp().isGameOver && player.PlaceBest(); ++more) {
    }
    Frames(1);
    ASSERT_TRUE(gp().isGameOver) << "the player never ended the game";
    int best = engine().prefs.GetInt("HighScore", 0);
    EXPECT_EQ(OnDisk(path, "HighScore"), best) << "the game ended but its best is not on disk";
}

}  // namespace
