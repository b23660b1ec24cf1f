#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/GameServices.h"

class Engine;

// Game services kept on this machine: the local player is signed in under their login name,
// the reports go to a store, and the leaderboard screen is drawn over the game by the scene.
// Answers come at the start of the next frame, as a platform's would.
class LocalGameServices : public GameServices {
public:
    LocalGameServices(Engine& engine, std::unique_ptr<LeaderboardStore> store, std::string player);
    void Initialize(const GameServicesConfiguration&) override {}
    void SetDebugLog(bool on) override { debugLog_ = on; }
    void Activate() override {}
    void Authenticate(Done done) override;
    bool IsAuthenticated() const override { return authenticated_; }
    void ReportScore(long long score, const std::string& leaderboardId, Done done) override;
    void ShowLeaderboardUI() override;

    const std::string& player() const { return player_; }
    // What the leaderboard screen shows; empty when the store cannot be read.
    std::optional<Standings> Read() const;
    // When a report happens, as the store writes it; the clock by default.
    std::function<std::string()> now;

private:
    Engine& engine_;
    std::unique_ptr<LeaderboardStore> store_;
    std::string player_;
    std::string lastBoard_;
    bool authenticated_ = false;
    bool debugLog_ = false;
};
