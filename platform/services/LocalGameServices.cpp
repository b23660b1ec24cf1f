#include "platform/services/LocalGameServices.h"

#include <future>

#include "platform/engine/Engine.h"
#include "platform/services/LeaderboardDate.h"
#include "platform/services/ServiceScreens.h"
#include "platform/storage/Log.h"

LocalGameServices::LocalGameServices(Engine& engine, std::unique_ptr<LeaderboardStore> store, std::string player)
    : now(LeaderboardDate::UtcNow), engine_(engine), store_(std::move(store)), player_(std::move(player)) {
}

LocalGameServices::~LocalGameServices() {
    worker_.Stop();
    // Leaving: what is still kept gets one last try, within the store's own short wait.
    if (!pending_.empty()) WritePending();
}

void LocalGameServices::Queue(Job job) { worker_.Queue(std::move(job)); }

void LocalGameServices::Flush() { worker_.Flush(); }

void LocalGameServices::Answer(const Done& done, bool success) {
    if (!done) return;
    engine_.mainThread.Post([done, success] { done(success); });
}

std::string LocalGameServices::Board() const {
    return lastBoard_.empty() ? engine_.appSettings.Get("leaderboardId") : lastBoard_;
}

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
    if (!authenticated_ || !store_) {
        Answer(done, false);
        return;
    }
    // The moment of the game over, whenever the store takes it.
    Pending report{leaderboardId, score, now(), std::move(done)};
    Queue([this, report] {
        pending_.push_back(report);
        WritePending();
    });
}

void LocalGameServices::WritePending() {
    while (!pending_.empty()) {
        Pending& p = pending_.front();
        LeaderboardStore::Outcome outcome = store_->Report(p.board, player_, p.score, p.date);
        if (outcome == LeaderboardStore::Outcome::Kept) {
            if (!p.answered) Answer(p.done, true);
            pending_.pop_front();
            continue;
        }
        if (outcome == LeaderboardStore::Outcome::Busy) {
            if (!waitingForLock_) {
                Engine* e = &engine_;
                e->mainThread.Post([e] {
                    e->log.Info(
                        "Leaderboard: another program holds the database; the report is written when it lets go");
                });
            }
            waitingForLock_ = true;  // tried again shortly, and answered once written
            worker_.RetryEvery(busyRetry, [this] { WritePending(); });  // the lock may have gone
            return;
        }
        // It failed, and the store has said why: the answers go now, and the reports are kept
        // for the next try.
        waitingForLock_ = false;
        worker_.CancelRetry();
        for (Pending& q : pending_)
            if (!q.answered) {
                Answer(q.done, false);
                q.answered = true;
            }
        return;
    }
    waitingForLock_ = false;
    worker_.CancelRetry();
}

std::optional<Standings> LocalGameServices::Read() {
    if (!store_) return std::nullopt;
    std::promise<std::optional<Standings>> answer;
    std::future<std::optional<Standings>> standings = answer.get_future();
    std::string board = Board();
    Queue([this, board, &answer] {
        if (!pending_.empty() && !waitingForLock_) WritePending();
        answer.set_value(store_->Read(board, player_));
    });
    return standings.get();
}

void LocalGameServices::ShowLeaderboardUI() {
    std::string board = Board();
    Queue([this, board] {
        if (store_ && !pending_.empty() && !waitingForLock_) WritePending();
        std::optional<Standings> standings = store_ ? store_->Read(board, player_) : std::nullopt;
        if (!standings) {
            // The store has said why; an empty board is better than none.
            standings = Standings{};
            standings->localPlayer = player_;
        }
        Engine* e = &engine_;
        e->mainThread.Post([e, s = std::move(*standings)] {
            if (e->services.serviceScreens) e->services.serviceScreens->ShowLeaderboard(s);
        });
    });
}
