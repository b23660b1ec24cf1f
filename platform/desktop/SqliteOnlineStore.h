#pragma once

#include <string>

#include "platform/engine/Worker.h"
#include "platform/services/OnlineBoard.h"

class Engine;
struct sqlite3;

// The online board's credentials and queue in an SQLite database in the data directory
// ("online.db"), used on a worker thread so that no frame waits on the disk; answers come on the
// main thread. The file holds the player's secret, so it is made readable by its owner alone.
// A database SQLite finds damaged (or of another shape) is renamed aside with one error line and
// a new one begun; one that cannot be written now stays as it is, with one error line.
class SqliteOnlineStore : public OnlineStore {
public:
    SqliteOnlineStore(Engine& engine, std::string path);
    ~SqliteOnlineStore() override;
    SqliteOnlineStore(const SqliteOnlineStore&) = delete;
    SqliteOnlineStore& operator=(const SqliteOnlineStore&) = delete;

    void Load(std::function<void(std::optional<OnlineCredentials>, std::vector<QueuedSubmission>)> done) override;
    void SaveCredentials(const OnlineCredentials& credentials) override;
    void Queue(const std::string& body, std::function<void(long long id)> done) override;
    void ForgetCredentials() override;
    void Postpone(long long id, int attempts, long long nextTry) override;
    void Remove(long long id) override;
    // Waits until what was asked so far is done: for tests and for leaving.
    void Flush() { worker_.Flush(); }

private:
    // On the worker. Open: false when there is no database to use now.
    bool Open();
    // One statement with its values bound; false (and the database sorted out) on failure.
    bool Run(const char* what, const char* sql, const std::vector<std::string>& values);
    void Failed(const std::string& what);
    void SetAside(const std::string& why);
    void Close();
    void Say(const std::string& line);

    Engine& engine_;
    std::string path_;
    sqlite3* db_ = nullptr;  // the worker's
    std::string lastLine_;
    Worker worker_;  // last: it stops before what its jobs use goes
};
