/*
 * Keeps the player's credentials and the queue of unsent submissions by running each request as a
 * job on one worker thread, which alone touches the connection and the last error line. Writes go
 * through Run and reads through Load; both have Open connect on first use and after any failure.
 * Failures pass through Failed, which closes the connection and either moves the file aside or
 * leaves it for a later try. Answers and error lines are posted to the main thread, and jobs run
 * in the order asked, so a load sees the writes queued before it.
 */
#include "platform/desktop/SqliteOnlineStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/desktop/DamagedDatabase.h"
#include "platform/engine/Engine.h"
#include "platform/storage/Log.h"

namespace {

// The CHECK on the primary key allows a single credentials row, so saving again replaces it.
// AUTOINCREMENT never hands out a deleted row's id again within one database, so a late Postpone
// or Remove cannot hit a newer submission.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS credentials ("
    " one INTEGER PRIMARY KEY CHECK (one = 1), player TEXT NOT NULL, secret TEXT NOT NULL, name TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS queue ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT, body TEXT NOT NULL, attempts INTEGER NOT NULL DEFAULT 0,"
    " nextTry INTEGER NOT NULL DEFAULT 0);";
// The queue of a store written before a submission's next try was kept: its rows go at once.
constexpr const char* kNextTry = "ALTER TABLE queue ADD COLUMN nextTry INTEGER NOT NULL DEFAULT 0;";

// Extended codes carry the primary code in their low byte: SQLITE_CORRUPT_INDEX is 779, and 779 &
// 0xff is 11, SQLITE_CORRUPT.
bool Damaged(int code) {
    int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

}  // namespace

SqliteOnlineStore::SqliteOnlineStore(Engine& engine, std::string path) : engine_(engine), path_(std::move(path)) {}

SqliteOnlineStore::~SqliteOnlineStore() {
    worker_.Stop();  // what was asked is written before the game goes
    Close();
}

void SqliteOnlineStore::Say(const std::string& line) {
    if (line == lastLine_) return;
    lastLine_ = line;
    // The posted job holds the engine and a copy of the line, not this store, which may be gone
    // when the main thread runs it.
    Engine* e = &engine_;
    e->mainThread.Post([e, line] { e->log.Error(line); });
}

void SqliteOnlineStore::Close() {
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

void SqliteOnlineStore::SetAside(const std::string& why) {
    Close();
    Say(SetDatabaseAside(path_, why));
}

void SqliteOnlineStore::Failed(const std::string& what) {
    // Code and message belong to the connection, so both are copied before Close or SetAside drops
    // it. With no connection at all, it counts as a file that cannot be opened.
    const int code = db_ ? sqlite3_extended_errcode(db_) : SQLITE_CANTOPEN;
    const std::string why = db_ ? sqlite3_errmsg(db_) : "cannot open it";
    if (Damaged(code) || (code & 0xff) == SQLITE_ERROR) {
        // Damaged, or a database of the right name but another shape: no store of ours.
        SetAside(why);
        return;
    }
    Close();
    Say("Leaderboard: " + what + ": " + why + "; " + path_ + " is left as it is and tried again later");
}

bool SqliteOnlineStore::Open() {
    if (db_) return true;
    // Made for its owner alone before SQLite opens it: it holds the player's secret. Its journal
    // files take the database's own mode.
    int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::fchmod(fd, 0600);
        ::close(fd);
    }
    // Without SQLITE_OPEN_CREATE, SQLite cannot make the file itself with a wider mode; if the
    // step above could not create it, this open fails and is reported.
    if (sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        Failed("cannot open the online board's store");
        return false;
    }
    sqlite3_busy_timeout(db_, 250);
    // The LIMIT 0 selects read no rows but fail to compile when a table or column is missing. That
    // gives SQLITE_ERROR, by which Failed recognises a database of another shape.
    for (const char* sql :
         {"PRAGMA journal_mode=WAL;", kSchema, "SELECT one, player, secret, name FROM credentials LIMIT 0;",
          "SELECT id, body, attempts FROM queue LIMIT 0;"})
        if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
            Failed("cannot open the online board's store");
            return false;
        }
    // Probes for the column first, since adding one that exists is an error. Only when both
    // statements fail is the store given up.
    if (sqlite3_exec(db_, "SELECT nextTry FROM queue LIMIT 0;", nullptr, nullptr, nullptr) != SQLITE_OK &&
        sqlite3_exec(db_, kNextTry, nullptr, nullptr, nullptr) != SQLITE_OK) {
        Failed("cannot open the online board's store");
        return false;
    }
    return true;
}

bool SqliteOnlineStore::Run(const char* what, const char* sql, const std::vector<std::string>& values) {
    // The second round is for a database that was just set aside: Open then begins a new one and
    // the same statement runs there. Other failures, such as a full disk or a lock held too long,
    // return at once.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!Open()) {
            if (db_ || !std::filesystem::exists(path_)) continue;  // set aside: a new one next
            return false;
        }
        sqlite3_stmt* stmt = nullptr;
        bool ok = sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr) == SQLITE_OK;
        // SQLite numbers parameters from 1, so values[0] goes to ?1.
        for (size_t i = 0; ok && i < values.size(); ++i)
            ok = sqlite3_bind_text(stmt, int(i + 1), values[i].c_str(), int(values[i].size()), SQLITE_TRANSIENT) ==
                 SQLITE_OK;
        // A single step must finish the statement, so Run suits only statements that return no
        // rows; a row would count as a failure.
        ok = ok && sqlite3_step(stmt) == SQLITE_DONE;
        sqlite3_finalize(stmt);
        if (ok) {
            lastLine_.clear();
            return true;
        }
        // Asked before Failed, which closes the connection and leaves db_ null.
        const bool damaged = Damaged(sqlite3_extended_errcode(db_));
        Failed(what);
        if (!damaged) return false;
    }
    return false;
}

void SqliteOnlineStore::Load(
    std::function<void(std::optional<OnlineCredentials>, std::vector<QueuedSubmission>)> done) {
    Engine* e = &engine_;
    worker_.Queue([this, e, done] {
        std::optional<OnlineCredentials> credentials;
        std::vector<QueuedSubmission> queue;
        for (int attempt = 0; attempt < 2; ++attempt) {
            // A first attempt may have read some rows before it failed; they must not mix with
            // those of the second.
            credentials.reset();
            queue.clear();
            if (!Open()) continue;
            bool ok = true;
            sqlite3_stmt* stmt = nullptr;
            if (sqlite3_prepare_v2(db_, "SELECT player, secret, name FROM credentials WHERE one = 1", -1, &stmt,
                                   nullptr) == SQLITE_OK) {
                int rc = sqlite3_step(stmt);
                auto text = [stmt](int c) {
                    const unsigned char* t = sqlite3_column_text(stmt, c);
                    return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
                };
                if (rc == SQLITE_ROW) credentials = OnlineCredentials{text(0), text(1), text(2)};
                ok = rc == SQLITE_ROW || rc == SQLITE_DONE;
            } else {
                ok = false;
            }
            sqlite3_finalize(stmt);
            stmt = nullptr;
            if (ok && sqlite3_prepare_v2(db_, "SELECT id, body, attempts, nextTry FROM queue ORDER BY id", -1, &stmt,
                                         nullptr) == SQLITE_OK) {
                int rc;
                while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
                    const unsigned char* t = sqlite3_column_text(stmt, 1);
                    queue.push_back({sqlite3_column_int64(stmt, 0), t ? reinterpret_cast<const char*>(t) : "",
                                     sqlite3_column_int(stmt, 2), sqlite3_column_int64(stmt, 3)});
                }
                ok = rc == SQLITE_DONE;
            } else {
                ok = false;
            }
            sqlite3_finalize(stmt);
            if (ok) break;
            const bool damaged = Damaged(sqlite3_extended_errcode(db_));
            Failed("cannot read the online board's store");
            if (!damaged) break;
        }
        // Called after a failure too, with whatever the last attempt read, so the caller always
        // gets an answer.
        e->mainThread.Post([done, credentials, queue] { done(credentials, queue); });
    });
}

void SqliteOnlineStore::SaveCredentials(const OnlineCredentials& c) {
    worker_.Queue([this, c] {
        Run("cannot keep the player's credentials",
            "INSERT OR REPLACE INTO credentials (one, player, secret, name) VALUES (1, ?1, ?2, ?3)",
            {c.player, c.secret, c.name});
    });
}

// Answers with the new row's id, or 0 when it could not be kept; real ids start at 1. The id is
// read in the same job as the insert, so no other insert on this connection comes between.
void SqliteOnlineStore::Queue(const std::string& body, std::function<void(long long)> done) {
    Engine* e = &engine_;
    worker_.Queue([this, e, body, done] {
        long long id = 0;
        if (Run("cannot keep a score for the online board", "INSERT INTO queue (body) VALUES (?1)", {body}))
            id = sqlite3_last_insert_rowid(db_);
        e->mainThread.Post([done, id] { done(id); });
    });
}

void SqliteOnlineStore::ForgetCredentials() {
    worker_.Queue([this] { Run("cannot forget the player's credentials", "DELETE FROM credentials", {}); });
}

// The numbers are bound as text, and the columns' INTEGER affinity turns them back: "12" matches
// id 12. An id no longer queued changes no row and is no error.
void SqliteOnlineStore::Postpone(long long id, int attempts, long long nextTry) {
    worker_.Queue([this, id, attempts, nextTry] {
        Run("cannot count a try", "UPDATE queue SET attempts = ?1, nextTry = ?2 WHERE id = ?3",
            {std::to_string(attempts), std::to_string(nextTry), std::to_string(id)});
    });
}

void SqliteOnlineStore::Remove(long long id) {
    worker_.Queue([this, id] {
        Run("cannot take a sent score from the queue", "DELETE FROM queue WHERE id = ?1", {std::to_string(id)});
    });
}
