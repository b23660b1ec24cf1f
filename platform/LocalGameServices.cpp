/*
 * Runs the leaderboard store on one worker thread, so that reporting a score or opening the screen
 * does not wait for the database. Callers put jobs in a queue guarded by mutex_; the worker takes
 * them in order, and answers go back through the engine's main-thread queue. Reports stay in
 * pending_ until the store keeps them. pending_ and waitingForLock_ are touched by the worker
 * alone, while lastBoard_ stays with the callers, who copy it into the job.
 */
#include "platform/LocalGameServices.h"

#include <future>

#include "platform/Engine.h"
#include "platform/LeaderboardDate.h"
#include "platform/ServiceScreens.h"

LocalGameServices::LocalGameServices(Engine& engine, std::unique_ptr<LeaderboardStore> store, std::string player)
    : now(LeaderboardDate::UtcNow), engine_(engine), store_(std::move(store)), player_(std::move(player)) {
    worker_ = std::thread([this] {
        std::unique_lock lock(mutex_);
        for (;;) {
            auto woken = [this] { return stop_ || !jobs_.empty(); };
            // While the database is locked the wait has a time limit, so a retry comes without a
            // new job; otherwise the worker sleeps until woken.
            if (waitingForLock_)
                wake_.wait_for(lock, busyRetry, woken);
            else
                wake_.wait(lock, woken);
            Job job;
            if (!jobs_.empty()) {
                job = std::move(jobs_.front());
                jobs_.pop_front();
            } else if (stop_) {
                // Reached only with an empty queue, so jobs queued before the stop still run.
                break;
            } else if (waitingForLock_) {
                job = [this] { WritePending(); };  // the lock may have gone
            } else {
                continue;
            }
            // jobs_ may be empty while the last job still runs unlocked; busy_ tells Flush to go
            // on waiting.
            busy_ = true;
            lock.unlock();
            job();
            lock.lock();
            busy_ = false;
            idle_.notify_all();
        }
        lock.unlock();
        // Leaving: what is still kept gets one last try, within the store's own short wait.
        if (!pending_.empty()) WritePending();
    });
}

LocalGameServices::~LocalGameServices() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    worker_.join();
}

void LocalGameServices::Queue(Job job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_all();
}

// Must not be called from a job: busy_ would stay set and the wait never end.
void LocalGameServices::Flush() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
}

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
    // A report turned away here is not kept for later. This also keeps pending_ empty when there
    // is no store, so WritePending can use store_ unchecked.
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

// Writes oldest first and stops at the first report not kept. With A and B pending, if A is kept
// and B fails, A is answered true and B false; B stays, and is not answered again when a later
// report, read or screen gets it written.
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
            return;
        }
        // It failed, and the store has said why: the answers go now, and the reports are kept
        // for the next try.
        waitingForLock_ = false;
        for (Pending& q : pending_)
            if (!q.answered) {
                Answer(q.done, false);
                q.answered = true;
            }
        return;
    }
    waitingForLock_ = false;
}

std::optional<Standings> LocalGameServices::Read() {
    if (!store_) return std::nullopt;
    std::promise<std::optional<Standings>> answer;
    std::future<std::optional<Standings>> standings = answer.get_future();
    std::string board = Board();
    // answer can be captured by reference because get() below holds this stack frame until the job
    // has set it. While the database is locked, writing is left to the timed retry and the
    // standings lack the pending reports.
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
            if (e->serviceScreens) e->serviceScreens->ShowLeaderboard(s);
        });
    });
}
