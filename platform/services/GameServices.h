#pragma once

// The services room, services/: the interfaces of the online and device services (game
// services, remote settings, notifications, sharing, the clipboard, the online board, the
// screens they show), the offline implementations the engine starts with, and the local
// leaderboard. It stands on the engine; a platform's real services live in its backend or in
// platform/desktop, and the recording doubles in tests/.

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
// reports came; for the local player the history of each new best. Dates are UTC, written as
// LeaderboardDate::UtcNow writes them, so that they sort as they read.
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
    // What a leaderboard screen shows, and so what a read brings: the best players, and the
    // local player's latest records.
    static constexpr size_t kPlayersShown = 8;
    static constexpr size_t kRecordsShown = 5;

    std::string localPlayer;
    std::vector<LeaderboardEntry> players;   // best score first; equal bests, the earlier first
    std::vector<LeaderboardRecord> history;  // the local player's latest records, oldest first
    std::optional<LeaderboardEntry> local;   // the local player's own row, wherever it ranks
};

// Where the reports are kept: a database on this machine now, an online board later. A store
// says why it failed itself, and is used from one thread at a time.
class LeaderboardStore {
public:
    enum class Outcome {
        Kept,    // the report is in, whole
        Busy,    // another program holds the store: nothing is written; try again shortly
        Failed,  // it cannot be written now (a full disk, no permission...): nothing is written
    };
    virtual ~LeaderboardStore() = default;
    // One report, kept whole or not at all.
    virtual Outcome Report(const std::string& leaderboardId, const std::string& player, long long score,
                           const std::string& date) = 0;
    // At most `players` players and the local player's `records` latest records.
    virtual std::optional<Standings> Read(const std::string& leaderboardId, const std::string& player,
                                          size_t players = Standings::kPlayersShown,
                                          size_t records = Standings::kRecordsShown) = 0;
};
