#include "platform/LocalGameServices.h"

#include <chrono>
#include <ctime>

#include "platform/Engine.h"
#include "platform/ServiceScreens.h"

namespace {
// UTC, to the second, in the form that sorts as it reads.
std::string UtcNow() {
    std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}
}  // namespace

LocalGameServices::LocalGameServices(Engine& engine, std::unique_ptr<LeaderboardStore> store, std::string player)
    : now(UtcNow), engine_(engine), store_(std::move(store)), player_(std::move(player)) {}

void LocalGameServices::Authenticate(Done done) {
    // The player at this machine is who they logged in as: there is nothing to refuse.
    engine_.mainThread.Post([this, done] {
        authenticated_ = true;
        if (debugLog_) engine_.log.Info("Game services: signed in as " + player_);
        if (done) done(true);
    });
}

void LocalGameServices::ReportScore(long long score, const std::string& leaderboardId, Done done) {
    lastBoard_ = leaderboardId;
    bool kept = authenticated_ && store_ && store_->Report(leaderboardId, player_, score, now());
    engine_.mainThread.Post([done, kept] {
        if (done) done(kept);
    });
}

std::optional<Standings> LocalGameServices::Read() const {
    if (!store_) return std::nullopt;
    std::string board = lastBoard_.empty() ? engine_.appSettings.Get("leaderboardId") : lastBoard_;
    return store_->Read(board, player_);
}

void LocalGameServices::ShowLeaderboardUI() {
    std::optional<Standings> standings = Read();
    if (!standings) {
        // The store has said why; an empty board is better than none.
        standings = Standings{};
        standings->localPlayer = player_;
    }
    if (engine_.serviceScreens) engine_.serviceScreens->ShowLeaderboard(*standings);
}
