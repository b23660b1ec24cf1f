#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "platform/engine/Worker.h"
#include "platform/services/GameServices.h"

class Engine;

// Game services kept on this machine: the local player is signed in under their login name,
// the reports go to a store, and the leaderboard screen is drawn over the game by the scene.
// The store is used on a thread of its own, so that no frame waits on a disk or on another
// program's lock; its answers come at the start of a later frame, as a platform's would. A
// report the store cannot take is kept: one that waits for a lock is tried again shortly,
// and one that failed (a full disk, no permission) with the next report or read.
class LocalGameServices : public GameServices {
public:
    LocalGameServices(Engine& engine, std::unique_ptr<LeaderboardStore> store, std::string player);
    ~LocalGameServices() override;
    LocalGameServices(const LocalGameServices&) = delete;
    LocalGameServices& operator=(const LocalGameServices&) = delete;

    void Initialize(const GameServicesConfiguration&) override {}
    void SetDebugLog(bool on) override { debugLog_ = on; }
    void Activate() override {}
    void Authenticate(Done done) override;
    bool IsAuthenticated() const override { return authenticated_; }
    void ReportScore(long long score, const std::string& leaderboardId, Done done) override;
    void ShowLeaderboardUI() override;

    const std::string& player() const { return player_; }
    // What the leaderboard screen shows, after what was asked of the store before; empty when
    // the store cannot be read. The caller waits: for scripted play and tests, not for frames.
    std::optional<Standings> Read();
    // Waits until the store has done what was asked of it so far (a report waiting for a lock
    // may still wait).
    void Flush();
    // When a report happens, as the store writes it; the clock by default.
    std::function<std::string()> now;
    // How long a report waits between tries while another program holds the store.
    std::chrono::milliseconds busyRetry{250};

private:
    struct Pending {
        std::string board;
        long long score;
        std::string date;
        Done done;
        bool answered = false;  // its answer went already: it failed at first
    };
    using Job = std::function<void()>;
    void Queue(Job job);
    // On the worker: writes the kept reports, oldest first, until one cannot be written.
    void WritePending();
    void Answer(const Done& done, bool success);
    std::string Board() const;

    Engine& engine_;
    std::unique_ptr<LeaderboardStore> store_;
    std::string player_;
    std::string lastBoard_;
    bool authenticated_ = false;
    bool debugLog_ = false;

    // The worker's: reports not yet written, and whether a lock holds them back.
    std::deque<Pending> pending_;
    bool waitingForLock_ = false;

    Worker worker_;  // last: it stops before what its jobs use goes
};
