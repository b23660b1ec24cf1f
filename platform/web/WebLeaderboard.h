#pragma once

#include <string>

#include "platform/services/GameServices.h"

class Log;

// The page's own leaderboard, for a game with no score service: the reports kept in one small
// file of the data directory, which the page copies to IndexedDB the moment it is written. A
// page's memory never waits on a lock, so a report is always kept or (the file cannot be
// written) failed with its one error line.
class WebLeaderboard : public LeaderboardStore {
public:
    // The local player's records kept, newest last: more than a screen shows.
    static constexpr size_t kRecordsKept = 50;
    WebLeaderboard(std::string path, Log& log);

    Outcome Report(const std::string& leaderboardId, const std::string& player, long long score,
                   const std::string& date) override;
    std::optional<Standings> Read(const std::string& leaderboardId, const std::string& player,
                                  size_t players = Standings::kPlayersShown,
                                  size_t records = Standings::kRecordsShown) override;

private:
    std::string path_;
    Log& log_;
};
