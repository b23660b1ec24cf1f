// The leaderboard kept in SQLite, and its screen over the real scene.
#include <sqlite3.h>
#include <sys/stat.h>

#include "platform/Files.h"
#include "platform/LocalGameServices.h"
#include "platform/desktop/SqliteLeaderboard.h"
#include "services/LeaderBoard.h"
#include "tests/desktopservices/FileText.h"
#include "tests/ui/ScreensTest.h"

namespace {

// Checks the SQLite leaderboard first on its own and then through the desktop game services in a
// running game. The store tests report scores into a database in a temporary directory and read
// them back, also after reopening, over a damaged file and on a path that cannot be written. The
// screen tests start a session whose services keep their database in the data directory, play
// games to their end and read the labels of the board. The count of error lines in the log tells
// whether trouble was reported, and how often.
std::string Show(const LeaderboardEntry& e) {
    return e.player + " best " + std::to_string(e.best) + " on " + e.date + " after " + std::to_string(e.reports);
}

int ErrorLines(Log& log) {
    int n = 0;
    // The comparison adds 1 for an entry of Error level and 0 for any other.
    for (auto& e : log.TakeNew()) n += e.level == Log::Level::Error;
    return n;
}

TEST(SqliteLeaderboard, EachReportKeepsTheBestItsDateTheNewRecordsAndTheCount) {
    TempDir dir;
    Log log;
    SqliteLeaderboard store(dir.path + "/leaderboard.db", log);
    // The steps share one store, so each row holds the state after all reports up to it and their
    // order matters. records is the length of the history, which grows only when the best does.
    struct Step {
        long long score;
        const char* date;
        LeaderboardEntry after;
        size_t records;
    } steps[] = {
        {30, "2026-01-01T10:00:00Z", {"ann", 30, "2026-01-01T10:00:00Z", 1}, 1},
        {12, "2026-01-02T10:00:00Z", {"ann", 30, "2026-01-01T10:00:00Z", 2}, 1},  // lower: counted only
        {30, "2026-01-03T10:00:00Z", {"ann", 30, "2026-01-01T10:00:00Z", 3}, 1},  // equal: no new record
        {55, "2026-01-04T10:00:00Z", {"ann", 55, "2026-01-04T10:00:00Z", 4}, 2},
        {-5, "2026-01-05T10:00:00Z", {"ann", 55, "2026-01-04T10:00:00Z", 5}, 2},
    };
    for (const Step& s : steps) {
        // A report succeeds even when it changes no best: the score of -5 still raises the count
        // to 5.
        ASSERT_TRUE(store.Report("board", "ann", s.score, s.date));
        auto got = store.Read("board", "ann");
        ASSERT_TRUE(got);
        ASSERT_EQ(got->players.size(), 1u);
        EXPECT_EQ(got->players[0], s.after) << "after " << s.score << " on " << s.date << ": expected " << Show(s.after)
                                            << ", got " << Show(got->players[0]);
        EXPECT_EQ(got->history.size(), s.records) << "after " << s.score;
    }
    // The history keeps only the scores that set a new best, oldest first, so two of the five
    // reports remain.
    auto got = store.Read("board", "ann");
    EXPECT_EQ(got->history,
              (std::vector<LeaderboardRecord>{{30, "2026-01-01T10:00:00Z"}, {55, "2026-01-04T10:00:00Z"}}));
    EXPECT_EQ(ErrorLines(log), 0);
}

TEST(SqliteLeaderboard, PlayersComeByBestScoreAndNamesAreKeptAsGiven) {
    TempDir dir;
    Log log;
    {
        // The inner block closes this store before the next one opens the same file, so what is
        // read below comes from disk.
        SqliteLeaderboard store(dir.path + "/leaderboard.db", log);
        store.Report("board", "bob", 20, "2026-01-01");
        // The quote in this name would end a string literal if the name were pasted into a
        // statement; it has to come back letter for letter.
        store.Report("board", "x'); DROP TABLE players; --", 90, "2026-01-02");
        store.Report("board", "ann", 45, "2026-01-03");
        // If boards were mixed, this score would put ann first with 1000; on "board" she stays at
        // 45.
        store.Report("other board", "ann", 1000, "2026-01-03");
    }
    SqliteLeaderboard again(dir.path + "/leaderboard.db", log);  // what a later run reads
    auto got = again.Read("board", "ann");
    ASSERT_TRUE(got);
    std::vector<std::string> order;
    for (auto& p : got->players) order.push_back(p.player + "=" + std::to_string(p.best));
    EXPECT_EQ(order, (std::vector<std::string>{"x'); DROP TABLE players; --=90", "ann=45", "bob=20"}));
    EXPECT_EQ(got->localPlayer, "ann");
    EXPECT_EQ(got->history.size(), 1u);
}

TEST(SqliteLeaderboard, ADamagedDatabaseIsSetAsideAndANewOneBegun) {
    // spoil leaves a bad file at the path before the store is opened on it.
    struct Case {
        const char* what;
        std::function<void(const std::string&)> spoil;
    } cases[] = {
        {"a file that is no database", [](const std::string& p) { Files::WriteAtomic(p, std::string(4096, 'x')); }},
        {"a database of another shape",
         [](const std::string& p) {
             sqlite3* db = nullptr;
             sqlite3_open(p.c_str(), &db);
             // SQLite can open this file, and a players table exists, but it has only a name
             // column.
             sqlite3_exec(db, "CREATE TABLE players (name TEXT);", nullptr, nullptr, nullptr);
             sqlite3_close(db);
         }},
        {"a database cut short",
         [](const std::string& p) {
             {
                 // A log of its own keeps this store's lines out of the count made below, and the
                 // block closes the database before its bytes are read.
                 Log quiet;
                 SqliteLeaderboard good(p, quiet);
                 for (int i = 0; i < 200; ++i) good.Report("board", "p" + std::to_string(i), i, "2026-01-01");
             }
             auto bytes = FileText(p, "");
             // The length stays the same: the first 100 bytes, SQLite's file header, are kept and
             // the rest becomes zeros. The file must hold at least 100 bytes, as the subtraction
             // is unsigned.
             Files::WriteAtomic(p, bytes.substr(0, 100) + std::string(bytes.size() - 100, '\0'));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new directory for each case, so the files set aside by one are not counted in the
        // next.
        TempDir dir;
        std::string path = dir.path + "/leaderboard.db";
        c.spoil(path);
        Log log;
        SqliteLeaderboard store(path, log);
        EXPECT_TRUE(store.Report("board", "ann", 7, "2026-02-01"));
        // Setting the old file aside costs exactly one error line, and the report that met it
        // still succeeds.
        EXPECT_EQ(ErrorLines(log), 1);
        auto got = store.Read("board", "ann");
        ASSERT_TRUE(got);
        // Only ann is there: none of the 200 players of the spoiled database may show up in the
        // new one.
        ASSERT_EQ(got->players.size(), 1u);
        EXPECT_EQ(got->players[0].best, 7);
        int aside = 0;
        for (auto& f : std::filesystem::directory_iterator(dir.path)) {
            std::string name = f.path().filename().string();  // its journal, if any, goes with it
            // The -wal and -shm companions start with the same prefix when moved, so they are left
            // out to count databases, not files.
            aside += name.starts_with("leaderboard.db.damaged-") && !name.ends_with("-wal") && !name.ends_with("-shm");
        }
        EXPECT_EQ(aside, 1);
    }
}

TEST(SqliteLeaderboard, WhereNothingCanBeWrittenReportsFailWithOneErrorLine) {
    if (geteuid() == 0) {
        // root writes anywhere; a path under a file is out of reach for everyone.
    }
    TempDir dir;
    // A regular file stands where the database's directory would have to be, so the path cannot be
    // created.
    Files::WriteAtomic(dir.path + "/file", "x");
    Log log;
    SqliteLeaderboard store(dir.path + "/file/leaderboard.db", log);
    EXPECT_FALSE(store.Report("board", "ann", 7, "d"));
    EXPECT_FALSE(store.Report("board", "ann", 8, "d"));
    EXPECT_FALSE(store.Read("board", "ann"));
    // Three calls failed, but the log names the trouble once instead of at each call.
    EXPECT_EQ(ErrorLines(log), 1);
}

// The desktop game services in the real scene: the database in the data directory, the
// board over the game.
class LeaderboardScreenTest : public ScreensTest {
protected:
    void BootLocal() {
        // The running session ends before the preferences are stored and a new one starts on the
        // same directory.
        session.reset();
        StorePrefs(dir.path, {{"Tutorial", 1}});
        SessionOptions o;
        o.dataDir = dir.path;
        o.seed = 3;
        o.services = [](Engine& e) {
            auto local = std::make_unique<LocalGameServices>(
                e, std::make_unique<SqliteLeaderboard>(e.paths.data + "/leaderboard.db", e.log), "ann");
            int day = 0;
            // The lambda keeps its own day counter, so each call is a day later: 2026-03-01, then
            // 02, then 03. The single digit after the 0 gives proper dates for up to nine calls.
            local->now = [day]() mutable { return "2026-03-0" + std::to_string(++day) + "T12:00:00Z"; };
            e.gameServices = std::move(local);
        };
        session = std::make_unique<Session>(&backend, o);
        Frames(2);
    }
    // A game from the home screen to the game-over panel, ending with this score.
    void PlayGame(int score) {
        // After an earlier game the game-over panel is still up, so the way to the next start
        // leads through the home screen; the first game skips this.
        if (At("GameOverPanel")->ActiveInHierarchy()) {
            Tap("GameOverPanel/Home");
            Seconds(2.1f);
        }
        StartGame();
        ui().Score(score);
        EndGame();
        Seconds(4.5f);  // the whole sequence, to the game-over panel
    }
    SceneObject* Overlay() {
        SceneObject* o = engine().Find("LeaderboardOverlay");
        // An object already destroyed but still found counts as no overlay, so a closed board
        // reads as null.
        return o && !o->IsDestroyed() ? o : nullptr;
    }
    std::string TextAt(SceneObject* root, const std::string& path) {
        SceneObject* o = root;
        std::stringstream ss(path);
        // Each part is looked up among all descendants of the one before, and the walk stops at
        // the first that is missing. A missing object and one without a label both give "(none)",
        // which lets a test check that a row is absent.
        for (std::string part; o && std::getline(ss, part, '/');) o = o->FindDescendant(part);
        auto* l = o ? o->GetComponent<Label>() : nullptr;
        return l ? l->text : "(none)";
    }
};

TEST_F(LeaderboardScreenTest, GamesAreReportedAndTheBoardShowsThemOverTheGame) {
    BootLocal();
    PlayGame(40);
    PlayGame(25);
    PlayGame(60);
    // All three games are reported, also the 25 that beat nothing.
    EXPECT_EQ(engine().log.Count("ReportScore Success"), 3);
    auto* local = dynamic_cast<LocalGameServices*>(engine().gameServices.get());
    auto s = local->Read();
    ASSERT_TRUE(s);
    ASSERT_EQ(s->players.size(), 1u);
    // The best came with the third report, so it carries the clock's third day, and the count
    // includes the 25.
    EXPECT_EQ(s->players[0], (LeaderboardEntry{"ann", 60, "2026-03-03T12:00:00Z", 3}));

    Tap("GameOverPanel/Leaderboard");
    SceneObject* board = Overlay();
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(TextAt(board, "LocalRow/Name"), "1. ann  (you)");
    EXPECT_EQ(TextAt(board, "LocalRow/Best"), "60");
    // The board shows the day only; the stored time after the T is left out.
    EXPECT_EQ(TextAt(board, "LocalRow/Date"), "2026-03-03");
    // The records, the latest first: 60, then 40 (25 was no record).
    EXPECT_EQ(TextAt(board, "Record0/Score"), "60");
    EXPECT_EQ(TextAt(board, "Record1/Score"), "40");
    EXPECT_EQ(TextAt(board, "Record2/Score"), "(none)");
}

TEST_F(LeaderboardScreenTest, ATapOrTheBackKeyClosesTheBoardAndNothingElse) {
    BootLocal();
    // Both rounds run in one session, so the second also shows that a closed board can be opened
    // again.
    for (bool byBack : {false, true}) {
        SCOPED_TRACE(byBack ? "back key" : "tap");
        Tap("HomePanel/Leaderboard");
        ASSERT_NE(Overlay(), nullptr);
        if (byBack)
            BackKey();
        else
            Tap("LeaderboardOverlay");
        Frames(1);
        EXPECT_EQ(Overlay(), nullptr);
        EXPECT_FALSE(engine().device.quitRequested) << "the back key went to the board, not the home screen";
        EXPECT_TRUE(At("HomePanel")->ActiveInHierarchy());
    }
}

}  // namespace
