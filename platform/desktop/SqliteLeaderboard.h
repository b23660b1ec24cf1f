#pragma once

#include <string>

#include "platform/GameServices.h"

class Log;
struct sqlite3;

// The leaderboard kept in an SQLite database in the data directory. Each report is one
// transaction; the journal is a write-ahead log, so a crash loses at most the report under way.
// A damaged or unreadable database is renamed aside, with one error line, and a new one begun.
class SqliteLeaderboard : public LeaderboardStore {
public:
    SqliteLeaderboard(std::string path, Log& log);
    ~SqliteLeaderboard() override;
    SqliteLeaderboard(const SqliteLeaderboard&) = delete;
    SqliteLeaderboard& operator=(const SqliteLeaderboard&) = delete;

    bool Report(const std::string& leaderboardId, const std::string& player, long long score,
                const std::string& date) override;
    std::optional<Standings> Read(const std::string& leaderboardId, const std::string& player) override;

private:
    bool Open();
    bool TryOpen(std::string& why, bool& damaged);
    void Close();
    // The database cannot be used as it is: it goes aside and the next use starts a new one.
    void SetAside(const std::string& why);
    bool Fail(const std::string& what);

    std::string path_;
    Log& log_;
    sqlite3* db_ = nullptr;
    bool unusable_ = false;  // neither the old database nor a new one could be opened
};
