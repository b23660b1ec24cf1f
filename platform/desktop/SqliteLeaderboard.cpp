/*
 * Keeps each player's best score, report count and past records per board in an SQLite file, and
 * reads them back as one snapshot. Report and Read each call a Try method, which opens the
 * connection if needed, works inside one transaction and returns a Trouble. Failure rolls back,
 * then sets a damaged file aside or closes the connection. Only damage is tried again, once,
 * against the new file. Nothing here takes a lock, so calls on one object must not overlap.
 */
#include "platform/desktop/SqliteLeaderboard.h"

#include <sqlite3.h>


#include "platform/desktop/DamagedDatabase.h"
#include "platform/engine/Engine.h"
#include "platform/storage/Log.h"

namespace {

// Open runs this on every new connection, hence IF NOT EXISTS throughout. That clause also accepts
// an existing table with other columns, which is why Open checks the columns as well.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS players ("
    " board TEXT NOT NULL, player TEXT NOT NULL, best INTEGER NOT NULL, best_date TEXT NOT NULL,"
    " reports INTEGER NOT NULL, PRIMARY KEY (board, player));"
    "CREATE TABLE IF NOT EXISTS records ("
    " board TEXT NOT NULL, player TEXT NOT NULL, score INTEGER NOT NULL, date TEXT NOT NULL);"
    "CREATE INDEX IF NOT EXISTS records_by_player ON records (board, player);"
    // The board in the order it is shown, so that showing its top takes a few rows, not all.
    "CREATE INDEX IF NOT EXISTS players_by_rank ON players (board, best DESC, best_date, player);";

// A statement with its values bound, never pasted into the text. A failure keeps SQLite's own
// code and message for it, before a later call on the connection replaces them.
class Statement {
public:
    // When preparing fails, stmt_ stays null and rc keeps Bind and Step from using it; finalizing
    // a null statement does nothing.
    Statement(sqlite3* db, const char* sql) : db_(db) {
        rc = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr);
        if (rc != SQLITE_OK) Keep();
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    // Values go to ?1, ?2 and so on in the order of the calls. After a failure the call does
    // nothing, so a chain needs no checks between its links and the first error is the one kept.
    Statement& Bind(const std::string& text) {
        if (rc != SQLITE_OK) return *this;
        // SQLITE_TRANSIENT makes SQLite copy the text, so the string need not outlive the call.
        rc = sqlite3_bind_text(stmt_, ++index_, text.c_str(), int(text.size()), SQLITE_TRANSIENT);
        if (rc != SQLITE_OK) Keep();
        return *this;
    }
    Statement& Bind(long long value) {
        if (rc != SQLITE_OK) return *this;
        rc = sqlite3_bind_int64(stmt_, ++index_, value);
        if (rc != SQLITE_OK) Keep();
        return *this;
    }
    // True while there is a row; Done() tells an end from an error.
    bool Step() {
        // Goes on only from a fresh statement or from a row. After the end or an error it returns
        // false, since stepping again could run the statement a second time.
        if (rc != SQLITE_OK && rc != SQLITE_ROW) return false;
        rc = sqlite3_step(stmt_);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) Keep();
        return rc == SQLITE_ROW;
    }
    bool Done() const { return rc == SQLITE_DONE; }
    // Int and Text hold good only after a Step that returned true. Columns count from 0, while
    // bound values count from 1.
    long long Int(int column) const { return sqlite3_column_int64(stmt_, column); }
    std::string Text(int column) const {
        const unsigned char* t = sqlite3_column_text(stmt_, column);
        // A NULL column reads as an empty string.
        return t ? reinterpret_cast<const char*>(t) : "";
    }
    int rc;
    int code = SQLITE_OK;  // the extended code of the failure
    std::string error;     // and its message

private:
    void Keep() {
        code = sqlite3_extended_errcode(db_);
        error = sqlite3_errmsg(db_);
    }
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
    int index_ = 0;
};

}  // namespace

SqliteLeaderboard::SqliteLeaderboard(std::string path, ErrorLine errorLine)
    : path_(std::move(path)), errorLine_(std::move(errorLine)) {}

SqliteLeaderboard::SqliteLeaderboard(std::string path, Log& log)
    : SqliteLeaderboard(std::move(path), [&log](const std::string& line) { log.Error(line); }) {}

// The line is copied into a job and logged on the main thread, so the board itself can work on
// another one. The engine is held by reference and must outlive those jobs.
SqliteLeaderboard::SqliteLeaderboard(std::string path, Engine& engine)
    : SqliteLeaderboard(std::move(path), [&engine](const std::string& line) {
          engine.mainThread.Post([&engine, line] { engine.log.Error(line); });
      }) {}

SqliteLeaderboard::~SqliteLeaderboard() { Close(); }

void SqliteLeaderboard::Close() {
    // Statements still open (a report that failed half-way) close the handle when they finish.
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

// Drops a line equal to the last one, so a fault met on every retry is logged once. A successful
// Report or Read clears lastLine_, and the same fault is then logged again if it returns.
void SqliteLeaderboard::Say(const std::string& line) {
    if (line == lastLine_) return;
    lastLine_ = line;
    if (errorLine_) errorLine_(line);
}

// Callers pass the code and message they have already taken, because the ROLLBACK here replaces
// those held by the connection. Their statements may still be open at this point, which Close
// allows for.
SqliteLeaderboard::Trouble SqliteLeaderboard::Failure(const std::string& what, int code, const std::string& why) {
    if (db_ && !sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK;", nullptr, nullptr, nullptr);
    // The low byte of an extended code is its primary code: SQLITE_BUSY_SNAPSHOT is 517, and 517 &
    // 0xff is 5, SQLITE_BUSY.
    int primary = code & 0xff;
    if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB) {
        SetAside(why);
        return Trouble::Damaged;
    }
    // A busy database is closed too, but without a log line; the next call opens it afresh.
    Close();
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) return Trouble::Busy;
    Say("Leaderboard: " + what + ": " + why + "; " + path_ + " is left as it is and tried again later");
    return Trouble::Failed;
}

SqliteLeaderboard::Trouble SqliteLeaderboard::Open() {
    if (db_) return Trouble::None;
    const std::string what = "cannot open the database";
    int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // SQLite usually gives a handle even when opening fails; it holds the message and must still
    // be closed, which Failure does. Without a handle only the code can be explained.
    if (rc != SQLITE_OK)
        return Failure(what, db_ ? sqlite3_extended_errcode(db_) : rc, db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
    // Another copy of the game may be writing its report; longer waits are the caller's.
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    // A database of the right name but another shape is no leaderboard either: SQLite finds
    // its tables without the columns asked for ("no such column: ...").
    auto otherShape = [&](int code, const std::string& why) {
        // SQLITE_ERROR is the general code that a missing column gives. Others, such as a busy
        // file or a full disk, go to Failure, so that a sound database is not moved aside for
        // them.
        if ((code & 0xff) != SQLITE_ERROR) return Failure(what, code, why);
        SetAside(why);
        return Trouble::Damaged;
    };
    // Reading the journal mode reads the header: a file that is no database fails here.
    for (const char* sql : {"PRAGMA journal_mode=WAL;", kSchema})
        if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            return otherShape(sqlite3_extended_errcode(db_), sqlite3_errmsg(db_));
    for (const char* sql : {"SELECT board, player, best, best_date, reports FROM players LIMIT 0",
                            "SELECT board, player, score, date FROM records LIMIT 0"}) {
        // Preparing is enough, as it looks up every column named; no row is read.
        Statement check(db_, sql);
        if (check.rc != SQLITE_OK) return otherShape(check.code, check.error);
    }
    return Trouble::None;
}

void SqliteLeaderboard::SetAside(const std::string& why) {
    // Closed before the rename, so that the next Open creates a new file at path_ instead of
    // writing on through a handle to the old one.
    Close();
    Say(SetDatabaseAside(path_, why));
}

LeaderboardStore::Outcome SqliteLeaderboard::Report(const std::string& board, const std::string& player,
                                                    long long score, const std::string& date) {
    // A damaged database goes aside, and a new one takes the report.
    for (int attempt = 0; attempt < 2; ++attempt) {
        switch (TryReport(board, player, score, date)) {
            case Trouble::None:
                lastLine_.clear();
                return Outcome::Kept;
            case Trouble::Busy:
                return Outcome::Busy;
            case Trouble::Failed:
                return Outcome::Failed;
            case Trouble::Damaged:
                break;
        }
    }
    // Reached when the second attempt meets damage as well, for instance because the file could
    // not be moved aside.
    return Outcome::Failed;
}

SqliteLeaderboard::Trouble SqliteLeaderboard::TryReport(const std::string& board, const std::string& player,
                                                        long long score, const std::string& date) {
    if (Trouble t = Open(); t != Trouble::None) return t;
    const std::string what = "cannot write a report";
    // IMMEDIATE takes the write lock before the best is read, so two copies of the game cannot
    // both compare their score with the same old best.
    if (sqlite3_exec(db_, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr) != SQLITE_OK)
        return Failure(what, sqlite3_extended_errcode(db_), sqlite3_errmsg(db_));
    long long best = 0;
    // Kept apart from best, because a first score of 0 or less must still make a row and a record.
    bool known = false;
    {
        Statement q(db_, "SELECT best FROM players WHERE board = ?1 AND player = ?2");
        q.Bind(board).Bind(player);
        if (q.Step()) {
            known = true;
            best = q.Int(0);
        } else if (!q.Done()) {
            return Failure(what, q.code, q.error);
        }
    }
    // Only a strictly higher score is a record: with a best of 500, another 500 just adds to
    // reports and best_date stays, while 501 replaces both best and date.
    bool record = !known || score > best;
    if (!known) {
        Statement ins(db_, "INSERT INTO players (board, player, best, best_date, reports) VALUES (?1, ?2, ?3, ?4, 1)");
        ins.Bind(board).Bind(player).Bind(score).Bind(date);
        ins.Step();
        if (!ins.Done()) return Failure(what, ins.code, ins.error);
    } else {
        Statement up(db_, record ? "UPDATE players SET reports = reports + 1, best = ?3, best_date = ?4 "
                                   "WHERE board = ?1 AND player = ?2"
                                 : "UPDATE players SET reports = reports + 1 WHERE board = ?1 AND player = ?2");
        up.Bind(board).Bind(player);
        // Only the record form has ?3 and ?4; binding them to the shorter statement would fail as
        // out of range.
        if (record) up.Bind(score).Bind(date);
        up.Step();
        if (!up.Done()) return Failure(what, up.code, up.error);
    }
    if (record) {
        Statement ins(db_, "INSERT INTO records (board, player, score, date) VALUES (?1, ?2, ?3, ?4)");
        ins.Bind(board).Bind(player).Bind(score).Bind(date);
        ins.Step();
        if (!ins.Done()) return Failure(what, ins.code, ins.error);
    }
    // The changes to players and records take effect together here. An error after BEGIN goes
    // through Failure, whose rollback drops both, so neither table gets ahead of the other.
    if (sqlite3_exec(db_, "COMMIT;", nullptr, nullptr, nullptr) != SQLITE_OK)
        return Failure(what, sqlite3_extended_errcode(db_), sqlite3_errmsg(db_));
    return Trouble::None;
}

std::optional<Standings> SqliteLeaderboard::Read(const std::string& board, const std::string& player, size_t players,
                                                 size_t records) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        // A new one for each attempt, so rows read before damage was met do not mix with those of
        // the new database.
        Standings s;
        switch (TryRead(board, player, players, records, s)) {
            case Trouble::None:
                lastLine_.clear();
                return s;
            case Trouble::Damaged:
                break;  // a new database is read next: an empty board
            default:
                return std::nullopt;
        }
    }
    return std::nullopt;
}

SqliteLeaderboard::Trouble SqliteLeaderboard::TryRead(const std::string& board, const std::string& player,
                                                      size_t players, size_t records, Standings& s) {
    if (Trouble t = Open(); t != Trouble::None) return t;
    const std::string what = "cannot read the board";
    s.localPlayer = player;
    // One snapshot: a report written meanwhile shows whole or not at all.
    if (sqlite3_exec(db_, "BEGIN;", nullptr, nullptr, nullptr) != SQLITE_OK)
        return Failure(what, sqlite3_extended_errcode(db_), sqlite3_errmsg(db_));
    {
        // Equal bests: the one reached first ranks first.
        Statement q(db_,
                    "SELECT player, best, best_date, reports FROM players WHERE board = ?1 "
                    "ORDER BY best DESC, best_date ASC, player ASC LIMIT ?2");
        q.Bind(board).Bind((long long)players);
        while (q.Step()) s.players.push_back({q.Text(0), q.Int(1), q.Text(2), q.Int(3)});
        if (!q.Done()) return Failure(what, q.code, q.error);
    }
    {
        // The local player may rank below the rows just read, so their entry is fetched by itself.
        // Without a report there is no row, and s.local is left alone.
        Statement q(db_, "SELECT player, best, best_date, reports FROM players WHERE board = ?1 AND player = ?2");
        q.Bind(board).Bind(player);
        if (q.Step()) s.local = LeaderboardEntry{q.Text(0), q.Int(1), q.Text(2), q.Int(3)};
        // The primary key allows one row at most, so a single Step is enough, and both a row and
        // the end count as success.
        if (!q.Done() && q.rc != SQLITE_ROW) return Failure(what, q.code, q.error);
    }
    {
        // The latest records, put back in the order they came.
        Statement h(db_,
                    "SELECT score, date FROM (SELECT rowid AS n, score, date FROM records "
                    "WHERE board = ?1 AND player = ?2 ORDER BY rowid DESC LIMIT ?3) ORDER BY n");
        // With rowids 4, 7 and 9 and a limit of 2, the inner query picks 9 and 7, and the outer
        // one returns 7, then 9.
        h.Bind(board).Bind(player).Bind((long long)records);
        while (h.Step()) s.history.push_back({h.Int(0), h.Text(1)});
        if (!h.Done()) return Failure(what, h.code, h.error);
    }
    // Ends the snapshot. Left open, the transaction would make the next BEGIN on this connection
    // fail.
    if (sqlite3_exec(db_, "COMMIT;", nullptr, nullptr, nullptr) != SQLITE_OK)
        return Failure(what, sqlite3_extended_errcode(db_), sqlite3_errmsg(db_));
    return Trouble::None;
}
