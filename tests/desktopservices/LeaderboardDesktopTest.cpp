// The leaderboard kept in SQLite, and its screen over the real scene.
#include <grp.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/desktop/SqliteLeaderboard.h"
#include "platform/services/LeaderboardDate.h"
#include "platform/services/LocalGameServices.h"
#include "platform/storage/Files.h"
#include "platform/storage/Log.h"
#include "services/LeaderBoard.h"
#include "tests/SkipRule.h"
#include "tests/desktopservices/FileText.h"
#include "tests/desktopservices/Zone.h"
#include "tests/ui/ScreensTest.h"

// An entry prints as it reads in a failure (found by gtest beside the type).
static void PrintTo(const LeaderboardEntry& e, std::ostream* os) {
    *os << e.player << " best " << e.best << " on " << e.date << " after " << e.reports;
}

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
        ASSERT_EQ(store.Report("board", "ann", s.score, s.date), LeaderboardStore::Outcome::Kept);
        auto got = store.Read("board", "ann");
        ASSERT_TRUE(got);
        ASSERT_EQ(got->players.size(), 1u);
        EXPECT_EQ(got->players[0], s.after) << "after " << s.score << " on " << s.date << ": expected " << Show(s.after)
                                            << ", got " << Show(got->players[0]);
        EXPECT_EQ(got->history.size(), s.records) << "after " << s.score;
    }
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

// Equal bests rank by who reached them first, whatever the names and the order of the reports.
TEST(SqliteLeaderboard, EqualBestsComeInTheOrderTheyWereReached) {
    TempDir dir;
    Log log;
    SqliteLeaderboard store(dir.path + "/leaderboard.db", log);
    store.Report("board", "amy", 50, "2026-01-05T09:00:00Z");
    store.Report("board", "zed", 50, "2026-01-01T09:00:00Z");
    store.Report("board", "bob", 50, "2026-01-03T09:00:00Z");
    store.Report("board", "zed", 50, "2026-01-09T09:00:00Z");  // equalled again later: still its first
    store.Report("board", "cat", 70, "2026-01-08T09:00:00Z");
    auto got = store.Read("board", "amy");
    ASSERT_TRUE(got);
    std::vector<std::string> order;
    for (auto& p : got->players) order.push_back(p.player);
    EXPECT_EQ(order, (std::vector<std::string>{"cat", "zed", "bob", "amy"}));
}

// A screen shows the best few and the player's latest records: a read brings those rows only,
// and the player's own row wherever they rank.
TEST(SqliteLeaderboard, AReadBringsOnlyTheRowsAScreenShows) {
    TempDir dir;
    Log log;
    SqliteLeaderboard store(dir.path + "/leaderboard.db", log);
    for (int i = 0; i < 30; ++i) store.Report("board", "p" + std::to_string(100 + i), 100 + i, "2026-01-01T00:00:00Z");
    for (int score = 1; score <= 12; ++score)  // twelve games, each a new best
        store.Report("board", "ann", score, "2026-02-" + std::to_string(10 + score) + "T00:00:00Z");
    auto got = store.Read("board", "ann");
    ASSERT_TRUE(got);
    ASSERT_EQ(got->players.size(), Standings::kPlayersShown);
    EXPECT_EQ(got->players.front().player, "p129");
    EXPECT_EQ(got->players.back().player, "p122");
    ASSERT_EQ(got->history.size(), Standings::kRecordsShown);
    std::vector<long long> scores;
    for (auto& r : got->history) scores.push_back(r.score);
    EXPECT_EQ(scores, (std::vector<long long>{8, 9, 10, 11, 12})) << "the latest, oldest first";
    ASSERT_TRUE(got->local);
    EXPECT_EQ(*got->local, (LeaderboardEntry{"ann", 12, "2026-02-22T00:00:00Z", 12}));
    auto none = store.Read("board", "newcomer");
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->local);
    EXPECT_TRUE(none->history.empty());
}

TEST(SqliteLeaderboard, ADamagedDatabaseIsSetAsideAndANewOneBegun) {
    struct Case {
        const char* what;
        std::function<void(const std::string&)> spoil;
        const char* says;  // SQLite's own words for it, in the error line
    } cases[] = {
        {"a file that is no database", [](const std::string& p) { Files::WriteAtomic(p, std::string(4096, 'x')); },
         "(file is not a database)"},
        {"a database of another shape",
         [](const std::string& p) {
             sqlite3* db = nullptr;
             sqlite3_open(p.c_str(), &db);
             sqlite3_exec(db, "CREATE TABLE players (name TEXT);", nullptr, nullptr, nullptr);
             sqlite3_close(db);
         },
         "(no such column: board)"},
        {"a database cut short",
         [](const std::string& p) {
             {
                 Log quiet;
                 SqliteLeaderboard good(p, quiet);
                 for (int i = 0; i < 200; ++i) good.Report("board", "p" + std::to_string(i), i, "2026-01-01");
             }
             auto bytes = FileText(p, "");
             Files::WriteAtomic(p, bytes.substr(0, 100) + std::string(bytes.size() - 100, '\0'));
         },
         "(database disk image is malformed)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        std::string path = dir.path + "/leaderboard.db";
        c.spoil(path);
        Log log;
        SqliteLeaderboard store(path, log);
        EXPECT_EQ(store.Report("board", "ann", 7, "2026-02-01"), LeaderboardStore::Outcome::Kept);
        auto lines = log.TakeNew();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].level, Log::Level::Error);
        EXPECT_NE(lines[0].text.find(std::string("is damaged ") + c.says), std::string::npos) << lines[0].text;
        auto got = store.Read("board", "ann");
        ASSERT_TRUE(got);
        ASSERT_EQ(got->players.size(), 1u);
        EXPECT_EQ(got->players[0].best, 7);
        int aside = 0;
        for (auto& f : std::filesystem::directory_iterator(dir.path)) {
            std::string name = f.path().filename().string();  // its journal, if any, goes with it
            aside += name.starts_with("leaderboard.db.damaged-") && !name.ends_with("-wal") && !name.ends_with("-shm");
        }
        EXPECT_EQ(aside, 1);
    }
}

// A path under a file is out of reach for everyone, root too, until the file goes.
TEST(SqliteLeaderboard, WhereNothingCanBeWrittenReportsFailWithOneErrorLineAndTryAgain) {
    TempDir dir;
    Files::WriteAtomic(dir.path + "/file", "x");
    Log log;
    SqliteLeaderboard store(dir.path + "/file/leaderboard.db", log);
    EXPECT_EQ(store.Report("board", "ann", 7, "d"), LeaderboardStore::Outcome::Failed);
    EXPECT_EQ(store.Report("board", "ann", 8, "d"), LeaderboardStore::Outcome::Failed);
    EXPECT_FALSE(store.Read("board", "ann"));
    EXPECT_EQ(ErrorLines(log), 1);
    std::filesystem::remove(dir.path + "/file");
    std::filesystem::create_directory(dir.path + "/file");
    EXPECT_EQ(store.Report("board", "ann", 8, "d"), LeaderboardStore::Outcome::Kept);
    EXPECT_EQ(ErrorLines(log), 0);
}

// What one use of a store came to, with the error lines it wrote.
struct Used {
    LeaderboardStore::Outcome outcome = LeaderboardStore::Outcome::Failed;
    std::vector<std::string> errors;
};

// Reports to the database at `path` `times` times, as a user who owns none of the files here:
// root opens any file, so as root this runs in a child process as nobody.
Used ReportAsAnotherUser(const std::string& path, long long score, int times) {
    auto use = [&] {
        Used u;
        SqliteLeaderboard store(path, [&u](const std::string& line) { u.errors.push_back(line); });
        for (int i = 0; i < times; ++i) u.outcome = store.Report("board", "ann", score, "2026-04-01T10:00:00Z");
        return u;
    };
    if (geteuid() != 0) return use();
    int pipe[2];
    if (::pipe(pipe) != 0) return {};
    pid_t pid = fork();
    if (pid == 0) {
        ::close(pipe[0]);
        if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
        Used u = use();
        std::string out = std::to_string(int(u.outcome)) + "\n";
        for (auto& line : u.errors) out += line + "\n";
        if (write(pipe[1], out.data(), out.size()) != ssize_t(out.size())) _exit(4);
        _exit(0);
    }
    ::close(pipe[1]);
    std::string text;
    char buf[4096];
    for (ssize_t n; (n = read(pipe[0], buf, sizeof buf)) > 0;) text.append(buf, size_t(n));
    ::close(pipe[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    Used u;
    u.errors.push_back("the child ended with status " + std::to_string(status));
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return u;
    std::istringstream lines(text);
    std::string line;
    std::getline(lines, line);
    u.outcome = LeaderboardStore::Outcome(std::stoi(line));
    u.errors.clear();
    while (std::getline(lines, line)) u.errors.push_back(line);
    return u;
}

// A healthy board with one report, written and closed.
void HealthyBoard(const std::string& path) {
    Log log;
    SqliteLeaderboard store(path, log);
    ASSERT_EQ(store.Report("board", "ann", 30, "2026-03-01T10:00:00Z"), LeaderboardStore::Outcome::Kept);
}

// The board as it is now on disk, read by root.
std::string Board(const std::string& path) {
    Log log;
    SqliteLeaderboard store(path, log);
    auto s = store.Read("board", "ann");
    if (!s || !s->local) return "(unreadable)";
    return Show(*s->local);
}

// The files renamed aside in a directory.
std::vector<std::string> Aside(const std::string& dir) {
    std::vector<std::string> names;
    for (auto& f : std::filesystem::directory_iterator(dir))
        if (f.path().filename().string().find(".damaged-") != std::string::npos)
            names.push_back(f.path().filename().string());
    return names;
}

// A database the player cannot write is no damaged one: it stays where it is, one line says
// why in SQLite's words, and once it can be written again the next report goes in beside what
// it held.
TEST(SqliteLeaderboard, ADatabaseThePlayerCannotWriteIsLeftAsItIs) {
    struct Case {
        const char* what;
        std::function<void(const std::string&dir, const std::string&db)> spoil, mend;
        const char* says;
    } cases[] = {
        {"a file of mode 000", [](const std::string&, const std::string& db) { ::chmod(db.c_str(), 0); },
         [](const std::string&, const std::string& db) {
             ::chmod(db.c_str(), 0644);
             if (geteuid() == 0) {
                 ASSERT_EQ(::chown(db.c_str(), 65534, 65534), 0);
             }
         },
         "unable to open database file"},
        {"a link to a read-only file",
         [](const std::string& dir, const std::string& db) {
             std::filesystem::create_directory(dir + "/elsewhere");
             std::filesystem::rename(db, dir + "/elsewhere/board.db");
             std::filesystem::create_symlink(dir + "/elsewhere/board.db", db);
             ::chmod((dir + "/elsewhere/board.db").c_str(), 0444);
             ::chmod((dir + "/elsewhere").c_str(), 0777);
         },
         [](const std::string& dir, const std::string&) {
             // The journal SQLite made beside it took the file's mode.
             for (auto& f : std::filesystem::directory_iterator(dir + "/elsewhere")) ::chmod(f.path().c_str(), 0666);
         },
         "attempt to write a readonly database"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        ::chmod(dir.path.c_str(), 0777);  // the other user makes the journal here
        const std::string db = dir.path + "/leaderboard.db";
        HealthyBoard(db);
        c.spoil(dir.path, db);
        Used failed = ReportAsAnotherUser(db, 50, 2);
        EXPECT_EQ(failed.outcome, LeaderboardStore::Outcome::Failed);
        ASSERT_EQ(failed.errors.size(), 1u) << "one line for two tries: " << ::testing::PrintToString(failed.errors);
        EXPECT_NE(failed.errors[0].find(c.says), std::string::npos) << failed.errors[0];
        EXPECT_EQ(Aside(dir.path), std::vector<std::string>{});
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(db))) << "still in its place";
        c.mend(dir.path, db);
        Used kept = ReportAsAnotherUser(db, 50, 1);
        EXPECT_EQ(kept.outcome, LeaderboardStore::Outcome::Kept) << ::testing::PrintToString(kept.errors);
        EXPECT_EQ(Board(db), "ann best 50 on 2026-04-01T10:00:00Z after 2") << "the old report is still there";
    }
}

// A small disk of its own, mounted for a test. Needs root to mount.
struct SmallDisk {
    explicit SmallDisk(const std::string& at) : at(at) {
        mounted = ::mount("tessaline-test", at.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=256k,mode=0700") == 0;
        if (!mounted) why = std::strerror(errno);
    }
    ~SmallDisk() {
        if (mounted) ::umount2(at.c_str(), MNT_DETACH);
    }
    // Every byte left goes to a filler file.
    void Fill() {
        std::ofstream filler(at + "/filler", std::ios::binary);
        std::string block(1024, 'x');
        while (filler.write(block.data(), std::streamsize(block.size())) && filler.flush()) {
        }
    }
    void Empty() { std::filesystem::remove(at + "/filler"); }
    bool ReadOnly(bool on) {
        return ::mount(nullptr, at.c_str(), nullptr, MS_REMOUNT | MS_NOSUID | MS_NODEV | (on ? MS_RDONLY : 0),
                       "size=256k,mode=0700") == 0;
    }
    std::string at, why;
    bool mounted = false;
};

// A full disk or a read-only one damages nothing either: the board waits, whole, for room.
TEST(SqliteLeaderboard, AFullOrReadOnlyDiskLeavesTheDatabaseAsItIs) {
    struct Case {
        const char* what;
        bool openFirst;  // the game has used the database in this run already
        std::function<void(SmallDisk&)> spoil, mend;
        int tries;         // before the mend, each failing
        const char* says;  // SQLite's words for it
    } cases[] = {
        {"a disk full before the game opens the board", false, [](SmallDisk& d) { d.Fill(); },
         [](SmallDisk& d) { d.Empty(); }, 2, "disk I/O error"},
        // Once the report has failed, the database is closed and its journal folded back in,
        // which may well free the room for the next try.
        {"a disk full while the board is open", true, [](SmallDisk& d) { d.Fill(); }, [](SmallDisk& d) { d.Empty(); },
         1, "database or disk is full"},
        {"a read-only disk", false, [](SmallDisk& d) { ASSERT_TRUE(d.ReadOnly(true)) << std::strerror(errno); },
         [](SmallDisk& d) { ASSERT_TRUE(d.ReadOnly(false)) << std::strerror(errno); }, 2,
         "unable to open database file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        SmallDisk disk(dir.path);
        SKIP_WHERE_THE_MACHINE_LACKS(!disk.mounted, "cannot mount a small tmpfs here (" + disk.why + "); run as root");
        const std::string db = dir.path + "/leaderboard.db";
        HealthyBoard(db);
        std::vector<std::string> errors;
        SqliteLeaderboard store(db, [&errors](const std::string& line) { errors.push_back(line); });
        int reports = 1;
        if (c.openFirst) {
            ASSERT_EQ(store.Report("board", "ann", 40, "2026-03-15T10:00:00Z"), LeaderboardStore::Outcome::Kept);
            ++reports;
        }
        c.spoil(disk);
        for (int i = 0; i < c.tries; ++i)
            EXPECT_EQ(store.Report("board", "ann", 50, "2026-04-01T10:00:00Z"), LeaderboardStore::Outcome::Failed);
        ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(errors);
        EXPECT_NE(errors[0].find(c.says), std::string::npos) << errors[0];
        EXPECT_EQ(Aside(dir.path), std::vector<std::string>{});
        c.mend(disk);
        EXPECT_EQ(store.Report("board", "ann", 50, "2026-04-01T10:00:00Z"), LeaderboardStore::Outcome::Kept)
            << ::testing::PrintToString(errors);
        EXPECT_EQ(Board(db), "ann best 50 on 2026-04-01T10:00:00Z after " + std::to_string(reports + 1));
    }
}

// The desktop game services in the real scene: the database in the data directory (or at
// `dbPath`), the board over the game.
class LeaderboardScreenTest : public ScreensTest {
protected:
    void BootLocal(std::function<std::string()> now = nullptr) {
        session.reset();
        StorePrefs(dir.path, {{"Tutorial", 1}});
        SessionOptions o;
        o.dataDir = dir.path;
        o.seed = 3;
        if (dbPath.empty()) dbPath = dir.path + "/leaderboard.db";
        if (!now) now = [day = 0]() mutable { return "2026-03-0" + std::to_string(++day) + "T12:00:00Z"; };
        o.services = [this, now](Engine& e) {
            auto local = std::make_unique<LocalGameServices>(e, std::make_unique<SqliteLeaderboard>(dbPath, e), "ann");
            local->now = now;
            e.services.gameServices = std::move(local);
        };
        session = std::make_unique<Session>(&backend, o);
        Frames(2);
    }
    LocalGameServices& local() { return dynamic_cast<LocalGameServices&>(*engine().services.gameServices); }
    // What the store was asked has been done, and its answers are in.
    void Settle() {
        local().Flush();
        Frames(1);
    }
    // A game from the home screen to the game-over panel, ending with this score.
    void PlayGame(int score) {
        if (At("GameOverPanel")->ActiveInHierarchy()) {
            Tap("GameOverPanel/Home");
            Seconds(2.1f);
        }
        StartGame();
        ui().Score(score);
        EndGame();
        Seconds(4.5f);  // the whole sequence, to the game-over panel
    }
    SceneObject* OpenBoard(const std::string& button) {
        Tap(button);
        Settle();
        return Overlay();
    }
    SceneObject* Overlay() {
        SceneObject* o = engine().Find("LeaderboardOverlay");
        return o && !o->IsDestroyed() ? o : nullptr;
    }
    std::string TextAt(SceneObject* root, const std::string& path) {
        SceneObject* o = root;
        std::stringstream ss(path);
        for (std::string part; o && std::getline(ss, part, '/');) o = o->FindDescendant(part);
        auto* l = o ? o->GetComponent<Label>() : nullptr;
        return l ? l->text : "(none)";
    }
    std::vector<std::string> Errors() {
        std::vector<std::string> out;
        for (auto& line : engine().log.TakeNew())
            if (line.level == Log::Level::Error) out.push_back(line.text);
        return out;
    }
    std::string dbPath;
};

TEST_F(LeaderboardScreenTest, GamesAreReportedAndTheBoardShowsThemOverTheGame) {
    BootLocal();
    PlayGame(40);
    PlayGame(25);
    PlayGame(60);
    Settle();
    EXPECT_EQ(engine().log.Count("ReportScore Success"), 3);
    auto s = local().Read();
    ASSERT_TRUE(s);
    ASSERT_EQ(s->players.size(), 1u);
    EXPECT_EQ(s->players[0], (LeaderboardEntry{"ann", 60, "2026-03-03T12:00:00Z", 3}));

    SceneObject* board = OpenBoard("GameOverPanel/Leaderboard");
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(TextAt(board, "LocalRow/Name"), "1. ann  (you)");
    EXPECT_EQ(TextAt(board, "LocalRow/Best"), "60");
    EXPECT_EQ(TextAt(board, "LocalRow/Date"), "2026-03-03");
    // The records, the latest first: 60, then 40 (25 was no record).
    EXPECT_EQ(TextAt(board, "Record0/Score"), "60");
    EXPECT_EQ(TextAt(board, "Record1/Score"), "40");
    EXPECT_EQ(TextAt(board, "Record2/Score"), "(none)");
}

TEST_F(LeaderboardScreenTest, ATapOrTheBackKeyClosesTheBoardAndNothingElse) {
    BootLocal();
    for (bool byBack : {false, true}) {
        SCOPED_TRACE(byBack ? "back key" : "tap");
        ASSERT_NE(OpenBoard("HomePanel/Leaderboard"), nullptr);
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

// Stored in UTC, shown on the player's own calendar: east of UTC, a record set this morning
// is this morning's, not yesterday's.
TEST_F(LeaderboardScreenTest, TheBoardShowsTheDayOnThePlayersOwnCalendar) {
    Zone zone("Asia/Tokyo");
    BootLocal([] { return std::string("2026-03-01T23:30:00Z"); });  // 08:30 on the 2nd in Tokyo
    PlayGame(40);
    Settle();
    SceneObject* board = OpenBoard("GameOverPanel/Leaderboard");
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(TextAt(board, "LocalRow/Date"), "2026-03-02");
    EXPECT_EQ(TextAt(board, "Record0/Date"), "2026-03-02");
    auto s = local().Read();
    ASSERT_TRUE(s && s->local);
    EXPECT_EQ(s->local->date, "2026-03-01T23:30:00Z") << "kept in UTC";
}

TEST(LeaderboardDate, TheLocalDayOfAStoredDate) {
    struct Case {
        const char* zone;
        const char* stored;
        const char* shown;
    } cases[] = {
        {"Asia/Tokyo", "2026-03-01T23:30:00Z", "2026-03-02"},
        {"Asia/Tokyo", "2026-03-01T12:00:00Z", "2026-03-01"},
        {"America/New_York", "2026-03-01T03:00:00Z", "2026-02-28"},
        {"UTC", "2026-12-31T23:59:59Z", "2026-12-31"},
        {"Asia/Tokyo", "2026-03-01", "2026-03-01"},           // not a moment: as written
        {"Asia/Tokyo", "2026-03-01T23:30:00", "2026-03-01"},  // no zone: as written
        {"Asia/Tokyo", "yesterday", "yesterday"},
    };
    for (const Case& c : cases) {
        Zone zone(c.zone);
        EXPECT_EQ(LeaderboardDate::LocalDay(c.stored), c.shown) << c.stored << " in " << c.zone;
    }
    const std::string now = LeaderboardDate::UtcNow();
    EXPECT_EQ(now.size(), 20u) << now;
    EXPECT_TRUE(now.ends_with("Z")) << now;
}

// Another program holds the database's write lock through the game over: no frame waits for
// it, and the report goes in once it lets go.
TEST_F(LeaderboardScreenTest, AnotherProgramsLockHoldsUpNoFrameAndTheReportGoesInAfter) {
    BootLocal();
    PlayGame(40);
    Settle();
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(dbPath.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr), SQLITE_OK);
    engine().log.Clear();
    using Clock = std::chrono::steady_clock;
    Clock::duration slowest{};
    auto frame = [&] {
        auto start = Clock::now();
        engine().Frame(HeadlessBackend::kFrameTime);
        slowest = std::max(slowest, Clock::now() - start);
    };
    Tap("GameOverPanel/Home");
    Seconds(2.1f);
    StartGame();
    ui().Score(70);
    EndGame();
    long before = engine().frameCount;
    for (double until = engine().time + 4.5; engine().time < until;) frame();
    // The store tries again meanwhile, and waits each time; the frames go on.
    for (auto until = Clock::now() + std::chrono::milliseconds(3 * SqliteLeaderboard::kBusyTimeoutMs);
         Clock::now() < until;)
        frame();
    EXPECT_GT(engine().frameCount - before, 4.5 * 60);
    EXPECT_EQ(engine().log.Count("ReportScore Success") + engine().log.Count("ReportScore Not Success"), 0)
        << "no answer while the report waits";
    sqlite3_stmt* q = nullptr;
    sqlite3_prepare_v2(other, "SELECT reports FROM players", -1, &q, nullptr);
    ASSERT_EQ(sqlite3_step(q), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(q, 0), 1) << "nothing written under the lock";
    sqlite3_finalize(q);

    ASSERT_EQ(sqlite3_exec(other, "COMMIT;", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    for (auto until = Clock::now() + std::chrono::seconds(10);
         Clock::now() < until && engine().log.Count("ReportScore Success") == 0;)
        frame();
    EXPECT_EQ(engine().log.Count("ReportScore Success"), 1);
    EXPECT_EQ(engine().log.Count("ReportScore Not Success"), 0);
    // A frame that waited on the lock would have taken at least the store's own wait.
    EXPECT_LT(slowest, std::chrono::milliseconds(SqliteLeaderboard::kBusyTimeoutMs))
        << std::chrono::duration<double, std::milli>(slowest).count() << " ms";
    auto s = local().Read();
    ASSERT_TRUE(s && s->local);
    EXPECT_EQ(*s->local, (LeaderboardEntry{"ann", 70, "2026-03-02T12:00:00Z", 2}));
    EXPECT_EQ(Errors(), std::vector<std::string>{});
}

// A report that cannot be written is not lost: its game says so, and the next game's report
// brings it in too.
TEST_F(LeaderboardScreenTest, AReportThatCannotBeWrittenIsKeptForTheNextGame) {
    // Out of reach for everyone while a file stands where its directory should be.
    dbPath = dir.path + "/boards/leaderboard.db";
    Files::WriteAtomic(dir.path + "/boards", "in the way");
    BootLocal();
    PlayGame(40);
    Settle();
    EXPECT_EQ(engine().log.Count("ReportScore Not Success"), 1);
    auto errors = Errors();
    ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(errors);
    EXPECT_NE(errors[0].find("unable to open database file"), std::string::npos) << errors[0];

    std::filesystem::remove(dir.path + "/boards");
    std::filesystem::create_directory(dir.path + "/boards");
    PlayGame(25);
    Settle();
    EXPECT_EQ(engine().log.Count("ReportScore Success"), 1);
    EXPECT_EQ(Errors(), std::vector<std::string>{});
    auto s = local().Read();
    ASSERT_TRUE(s && s->local);
    EXPECT_EQ(*s->local, (LeaderboardEntry{"ann", 40, "2026-03-01T12:00:00Z", 2})) << "both games, each on its day";
}

}  // namespace
