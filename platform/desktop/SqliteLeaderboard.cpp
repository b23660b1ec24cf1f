/*
 * Stores each player's best score and report count per board in one table, and every score that
 * set a new best in another. Report and Read open the database on first use through Open, which
 * may set a damaged file aside and try once more. Later errors go through Fail, which rolls back
 * and may close the handle, so db_ can be null afterwards and the next call opens again. Once
 * opening has failed for good, unusable_ makes every later call return at once.
 */
#include "platform/desktop/SqliteLeaderboard.h"

#include <sqlite3.h>

#include <chrono>
#include <ctime>
#include <filesystem>

#include "platform/Log.h"

namespace {

// Runs at every open. IF NOT EXISTS leaves an existing table of another shape alone, so TryOpen
// checks the columns separately. The records table has no key of its own; its implicit rowid gives
// the order of insertion.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS players ("
    " board TEXT NOT NULL, player TEXT NOT NULL, best INTEGER NOT NULL, best_date TEXT NOT NULL,"
    " reports INTEGER NOT NULL, PRIMARY KEY (board, player));"
    "CREATE TABLE IF NOT EXISTS records ("
    " board TEXT NOT NULL, player TEXT NOT NULL, score INTEGER NOT NULL, date TEXT NOT NULL);"
    "CREATE INDEX IF NOT EXISTS records_by_player ON records (board, player);";

// A statement with its values bound, never pasted into the text.
class Statement {
public:
    // If preparing fails, stmt_ stays null, which sqlite3_finalize accepts.
    Statement(sqlite3* db, const char* sql) { rc = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    // Values are bound in call order: index_ starts at 0 and is raised first, so the first call
    // fills ?1. After an error further binds and steps do nothing, so callers check once at the
    // end. SQLITE_TRANSIENT has SQLite copy the text.
    Statement& Bind(const std::string& text) {
        if (rc == SQLITE_OK) rc = sqlite3_bind_text(stmt_, ++index_, text.c_str(), int(text.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& Bind(long long value) {
        if (rc == SQLITE_OK) rc = sqlite3_bind_int64(stmt_, ++index_, value);
        return *this;
    }
    // True while there is a row; rc tells an end from an error.
    bool Step() {
        // Stops after the end as well: stepping a finished statement would start it again and
        // repeat an insert.
        if (rc != SQLITE_OK && rc != SQLITE_ROW) return false;
        rc = sqlite3_step(stmt_);
        return rc == SQLITE_ROW;
    }
    bool Done() const { return rc == SQLITE_DONE; }
    long long Int(int column) const { return sqlite3_column_int64(stmt_, column); }
    std::string Text(int column) const {
        const unsigned char* t = sqlite3_column_text(stmt_, column);
        return t ? reinterpret_cast<const char*>(t) : "";
    }
    int rc;

private:
    sqlite3_stmt* stmt_ = nullptr;
    int index_ = 0;
};

// The low byte of an extended code is its primary code: 522 & 0xff is 10, SQLITE_IOERR. A busy
// database is not counted, so a lock held elsewhere does not get the file moved.
bool IsDamage(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_CANTOPEN ||
           primary == SQLITE_PERM || primary == SQLITE_READONLY || primary == SQLITE_IOERR;
}

std::string Stamp() {
    std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
    return buf;
}

}  // namespace

SqliteLeaderboard::SqliteLeaderboard(std::string path, Log& log) : path_(std::move(path)), log_(log) {}

SqliteLeaderboard::~SqliteLeaderboard() { Close(); }

void SqliteLeaderboard::Close() {
    // Statements still open (a report that failed half-way) close the handle when they finish.
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

bool SqliteLeaderboard::TryOpen(std::string& why, bool& damaged) {
    damaged = false;
    int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // Message and code are read before Close, which frees the handle they come from. SQLite
    // usually supplies a handle even when opening fails, and it must be closed too.
    auto failed = [&](int code) {
        why = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
        damaged = IsDamage(db_ ? sqlite3_extended_errcode(db_) : code);
        Close();
        return false;
    };
    if (rc != SQLITE_OK) return failed(rc);
    sqlite3_busy_timeout(db_, 1000);  // a second copy of the game may be writing its report
    // Reading the journal mode reads the header: a file that is no database fails here.
    rc = sqlite3_exec(db_, "PRAGMA journal_mode=WAL;", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_exec(db_, kSchema, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) {
        // A database of the right name but another shape is no leaderboard either.
        Statement check(db_, "SELECT board, player, best, best_date, reports FROM players LIMIT 0");
        Statement check2(db_, "SELECT board, player, score, date FROM records LIMIT 0");
        // Preparing alone resolves the column names, so neither statement is stepped. Damage is
        // set directly because a missing column gives a plain SQLITE_ERROR, which IsDamage does
        // not count.
        if (check.rc != SQLITE_OK || check2.rc != SQLITE_OK) {
            why = sqlite3_errmsg(db_);
            damaged = true;
            Close();
            return false;
        }
    }
    if (rc != SQLITE_OK) return failed(rc);
    return true;
}

bool SqliteLeaderboard::Open() {
    if (db_) return true;
    if (unusable_) return false;
    std::string why;
    bool damaged = false;
    if (TryOpen(why, damaged)) return true;
    std::error_code ec;
    // With no file at the path there is nothing to move, and a second try would fail the same way.
    if (damaged && std::filesystem::exists(path_, ec)) {
        SetAside(why);
        if (TryOpen(why, damaged)) return true;
    }
    unusable_ = true;
    log_.Error("Leaderboard: cannot open " + path_ + " (" + why + "); scores are not kept this run");
    return false;
}

void SqliteLeaderboard::SetAside(const std::string& why) {
    Close();
    std::string aside = path_ + ".damaged-" + Stamp();
    std::error_code ec;
    // The stamp counts whole seconds, so a second file set aside within the same one gets "-1",
    // the next "-2".
    for (int n = 1; std::filesystem::exists(aside, ec); ++n)
        aside = path_ + ".damaged-" + Stamp() + "-" + std::to_string(n);
    std::filesystem::rename(path_, aside, ec);
    // Its journal belongs to it: a new database must not pick it up.
    for (const char* part : {"-wal", "-shm"}) {
        // A separate code keeps the result of the main rename in ec for the log below.
        std::error_code ignored;
        if (std::filesystem::exists(path_ + part, ignored))
            std::filesystem::rename(path_ + part, aside + part, ignored);
    }
    if (ec)
        log_.Error("Leaderboard: " + path_ + " is damaged (" + why + ") and cannot be moved aside: " + ec.message());
    else
        log_.Error("Leaderboard: " + path_ + " is damaged (" + why + "); kept as " + aside + ", a new one started");
}

bool SqliteLeaderboard::Fail(const std::string& what) {
    // Code and message are copied first, since the rollback overwrites them. Outside a transaction
    // the rollback merely fails, and its result is ignored.
    int rc = db_ ? sqlite3_extended_errcode(db_) : SQLITE_ERROR;
    std::string why = db_ ? sqlite3_errmsg(db_) : "no database";
    if (db_) sqlite3_exec(db_, "ROLLBACK;", nullptr, nullptr, nullptr);
    int primary = rc & 0xff;
    // Narrower than IsDamage: an I/O or permission error on an open database leaves the file in
    // place for the next call.
    if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB)
        SetAside(why);
    else
        log_.Error("Leaderboard: " + what + " failed: " + why);
    return false;
}

bool SqliteLeaderboard::Report(const std::string& board, const std::string& player, long long score,
                               const std::string& date) {
    if (!Open()) return false;
    // Takes the write lock before reading, so no other process can change the best score between
    // the query and the update.
    if (sqlite3_exec(db_, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr) != SQLITE_OK) return Fail("a report");
    long long best = 0;
    bool known = false;
    {
        Statement q(db_, "SELECT best FROM players WHERE board = ?1 AND player = ?2");
        q.Bind(board).Bind(player);
        if (q.Step()) {
            known = true;
            best = q.Int(0);
        } else if (!q.Done()) {
            return Fail("a report");
        }
    }
    // An equal score is no record: with a best of 100, another 100 only raises the count, while
    // 101 is stored. A first report is a record whatever its score.
    bool record = !known || score > best;
    if (!known) {
        Statement ins(db_, "INSERT INTO players (board, player, best, best_date, reports) VALUES (?1, ?2, ?3, ?4, 1)");
        ins.Bind(board).Bind(player).Bind(score).Bind(date);
        ins.Step();
        if (!ins.Done()) return Fail("a report");
    } else {
        Statement up(db_, record ? "UPDATE players SET reports = reports + 1, best = ?3, best_date = ?4 "
                                   "WHERE board = ?1 AND player = ?2"
                                 : "UPDATE players SET reports = reports + 1 WHERE board = ?1 AND player = ?2");
        up.Bind(board).Bind(player);
        // The shorter statement has no ?3 or ?4; binding them would fail and keep it from running.
        if (record) up.Bind(score).Bind(date);
        up.Step();
        if (!up.Done()) return Fail("a report");
    }
    if (record) {
        Statement ins(db_, "INSERT INTO records (board, player, score, date) VALUES (?1, ?2, ?3, ?4)");
        ins.Bind(board).Bind(player).Bind(score).Bind(date);
        ins.Step();
        if (!ins.Done()) return Fail("a report");
    }
    // Both tables change together here or not at all.
    if (sqlite3_exec(db_, "COMMIT;", nullptr, nullptr, nullptr) != SQLITE_OK) return Fail("a report");
    return true;
}

std::optional<Standings> SqliteLeaderboard::Read(const std::string& board, const std::string& player) {
    if (!Open()) return std::nullopt;
    Standings s;
    s.localPlayer = player;
    {
        // Equal scores are ranked by earlier date, compared as text, then by name.
        Statement q(db_,
                    "SELECT player, best, best_date, reports FROM players WHERE board = ?1 "
                    "ORDER BY best DESC, best_date ASC, player ASC");
        q.Bind(board);
        while (q.Step()) s.players.push_back({q.Text(0), q.Int(1), q.Text(2), q.Int(3)});
        if (!q.Done()) {
            Fail("reading the board");
            return std::nullopt;
        }
    }
    Statement h(db_, "SELECT score, date FROM records WHERE board = ?1 AND player = ?2 ORDER BY rowid");
    h.Bind(board).Bind(player);
    while (h.Step()) s.history.push_back({h.Int(0), h.Text(1)});
    // An error part-way discards the rows already collected rather than returning a partial
    // history.
    if (!h.Done()) {
        Fail("reading the records");
        return std::nullopt;
    }
    return s;
}
