#pragma once

#include <functional>
#include <string>

#include "platform/services/GameServices.h"

class Engine;
class Log;
struct sqlite3;

// The leaderboard kept in an SQLite database in the data directory. Each report is one
// transaction; the journal is a write-ahead log, so a crash loses at most the report under way.
// Only a database SQLite finds damaged (or one of another shape) is renamed aside, with one
// error line, and a new one begun. A database that cannot be written now (a full disk, no
// permission, a read-only file) stays as it is: one error line, and the next use tries again.
class SqliteLeaderboard : public LeaderboardStore {
public:
    // Where the error lines go: called on the thread that uses the store.
    using ErrorLine = std::function<void(const std::string& line)>;
    SqliteLeaderboard(std::string path, ErrorLine errorLine);
    // Error lines straight into a log, for a store used on the log's own thread.
    SqliteLeaderboard(std::string path, Log& log);
    // Error lines into the engine's log at the start of a frame, for a store used on a thread
    // of the services.
    SqliteLeaderboard(std::string path, Engine& engine);
    ~SqliteLeaderboard() override;
    SqliteLeaderboard(const SqliteLeaderboard&) = delete;
    SqliteLeaderboard& operator=(const SqliteLeaderboard&) = delete;

    Outcome Report(const std::string& leaderboardId, const std::string& player, long long score,
                   const std::string& date) override;
    std::optional<Standings> Read(const std::string& leaderboardId, const std::string& player,
                                  size_t players = Standings::kPlayersShown,
                                  size_t records = Standings::kRecordsShown) override;

    // How long one use waits for another program's lock before it answers Busy.
    static constexpr int kBusyTimeoutMs = 250;

private:
    // What went wrong with one use, by what SQLite said: a result rather than an error report,
    // since the kind decides what follows (the reason itself goes to the log).
    enum class Trouble { None, Busy, Failed, Damaged };
    Trouble Open();
    Trouble TryReport(const std::string& board, const std::string& player, long long score, const std::string& date);
    Trouble TryRead(const std::string& board, const std::string& player, size_t players, size_t records,
                    Standings& out);
    // Sorts a failure out: a damaged database goes aside, anything else is said once and the
    // connection closed, so that the next use opens the file afresh.
    Trouble Failure(const std::string& what, int code, const std::string& why);
    void Close();
    void SetAside(const std::string& why);
    void Say(const std::string& line);

    std::string path_;
    ErrorLine errorLine_;
    sqlite3* db_ = nullptr;
    std::string lastLine_;  // said since the last use that went well: not said again
};
