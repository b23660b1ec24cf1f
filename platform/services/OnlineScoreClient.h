#pragma once

#include <array>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/OnlineBoard.h"

class Log;
class MainThreadQueue;

// The online board over any platform's HTTP client and store. Everything runs on the main
// thread: calls return at once, and the client's and the store's answers continue the work when
// they come. The player's credentials and the submissions not yet counted live in the store, so
// that a score played offline or during an outage is sent at the next launch or game.
class OnlineScoreClient : public OnlineBoard {
public:
    // `mainThread`: where answers given without a request (not joined yet) wait for the next frame.
    OnlineScoreClient(Log& log, MainThreadQueue& mainThread, std::string address, std::unique_ptr<HttpClient> http,
                      std::unique_ptr<OnlineStore> store);
    ~OnlineScoreClient() override;
    OnlineScoreClient(const OnlineScoreClient&) = delete;
    OnlineScoreClient& operator=(const OnlineScoreClient&) = delete;

    OnlineState State() const override;
    std::string SuggestedName() const override { return suggestedName_; }
    void Join(const std::string& name, std::function<void(const std::string& error)> done) override;
    std::optional<OnlineGame> TakeGame() override;
    void Submit(const OnlineGame& game, std::vector<Move> moves, long long score,
                std::function<void(Outcome)> done) override;
    void Read(BoardSpan span, std::function<void(std::optional<BoardPage>)> done) override;

    // Whether the store's contents are in (the credentials and the queue of earlier runs).
    bool loaded() const { return loaded_; }
    // Whether a seed for the next game has come and waits to be taken.
    bool gameReady() const { return ahead_.has_value(); }
    // Whether any request is on its way, or an answer of the store is awaited.
    bool busy() const { return inFlight_ > 0 || storing_ > 0 || !loaded_; }
    // Sends every queued submission that is due, now rather than at the next game.
    void SendQueued() { SendDue(); }

    // The clock the back-off counts on: the wall clock, since a submission's next try is kept
    // with it for a later launch. A test may set another.
    std::function<std::chrono::system_clock::time_point()> now = std::chrono::system_clock::now;
    // After a failed send, a submission waits this long, doubled with each failure, up to
    // kMaxBackOff, before it goes again (at a new game or a new launch, whichever comes after).
    static constexpr std::chrono::seconds kFirstBackOff{2};
    static constexpr std::chrono::seconds kMaxBackOff{600};

private:
    using Clock = std::chrono::system_clock;
    struct Queued {
        long long id = 0;
        std::string body;
        int attempts = 0;
        Clock::time_point notBefore{};
        std::function<void(Outcome)> done;  // the game's own, for a submission of this run
    };
    void Loaded(std::optional<OnlineCredentials> credentials, std::vector<QueuedSubmission> queue);
    void FetchGame();
    void SendDue();
    void Send(long long id);
    void Finish(long long id, const HttpAnswer& answer);
    void Request(HttpRequest request, std::function<void(const HttpAnswer&)> done);
    // The service answered a request made with the player's secret that it knows no such player:
    // the credentials go, and with them the submissions only that player could have sent.
    void Forget(const std::string& why);
    // What an answer says of the service: false for no answer or a 5xx.
    void Heard(const HttpAnswer& answer);
    static std::string Reason(const HttpAnswer& answer);

    // Runs `work` at the start of the next frame, unless the client has gone by then.
    void Later(std::function<void()> work);

    Log& log_;
    MainThreadQueue& mainThread_;
    std::string address_;
    std::unique_ptr<HttpClient> http_;
    std::unique_ptr<OnlineStore> store_;
    std::string suggestedName_;
    bool loaded_ = false;
    std::optional<OnlineCredentials> credentials_;
    bool joining_ = false;
    std::vector<Queued> queue_;  // oldest first
    std::optional<OnlineGame> ahead_;
    bool fetchingGame_ = false;
    Clock::time_point gamesNotBefore_{};  // after a 429 on a new game
    // The submission on its way: one at a time, oldest first, so that they reach the service in
    // the order they were played.
    std::optional<long long> sending_;
    std::array<std::optional<long long>, 3> rank_{};
    bool reachable_ = true;
    int inFlight_ = 0;
    int storing_ = 0;       // submissions the store has not said it keeps yet
    long long unkept_ = 0;  // ids below 0: submissions the store could not keep
    // Shared with the answers still on their way: they find the client gone and do nothing.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
