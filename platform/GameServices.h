#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

// The game-services platform: sign-in of the local player and one leaderboard. Answers come
// later, through the completion callback, on the main thread.
struct GameServicesConfiguration {};  // every option at its default

class GameServices {
public:
    using Done = std::function<void(bool success)>;
    virtual ~GameServices() = default;
    virtual void Initialize(const GameServicesConfiguration& configuration) = 0;
    virtual void SetDebugLog(bool on) = 0;
    // Makes this the service behind sign-in, reports and the leaderboard screen.
    virtual void Activate() = 0;
    virtual void Authenticate(Done done) = 0;
    virtual bool IsAuthenticated() const = 0;
    virtual void ReportScore(long long score, const std::string& leaderboardId, Done done) = 0;
    // Opens the platform's own leaderboard screen over the game.
    virtual void ShowLeaderboardUI() = 0;
};

// What a leaderboard keeps: per player the best score, when it was reached and how many
// reports came; for the local player the history of each new best.
struct LeaderboardRecord {
    long long score = 0;
    std::string date;
    bool operator==(const LeaderboardRecord&) const = default;
};
struct LeaderboardEntry {
    std::string player;
    long long best = 0;
    std::string date;  // when the best was reached
    long long reports = 0;
    bool operator==(const LeaderboardEntry&) const = default;
};
struct Standings {
    std::string localPlayer;
    std::vector<LeaderboardEntry> players;   // best score first
    std::vector<LeaderboardRecord> history;  // the local player's records, oldest first
};

// Where the reports are kept: a database on this machine now, an online board later.
class LeaderboardStore {
public:
    virtual ~LeaderboardStore() = default;
    // One report, kept whole or not at all; false when it could not be kept.
    virtual bool Report(const std::string& leaderboardId, const std::string& player, long long score,
                        const std::string& date) = 0;
    virtual std::optional<Standings> Read(const std::string& leaderboardId, const std::string& player) = 0;
};
