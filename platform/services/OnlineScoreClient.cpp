#include "platform/services/OnlineScoreClient.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <random>

#include "platform/engine/MainThread.h"
#include "platform/storage/Log.h"

using Json = nlohmann::json;

namespace {

const char* BoardName(BoardSpan span) {
    switch (span) {
        case BoardSpan::Day:
            return "day";
        case BoardSpan::Week:
            return "week";
        case BoardSpan::All:
            break;
    }
    return "all";
}

Json Parse(const std::string& body) { return Json::parse(body, nullptr, false); }

std::optional<BoardRow> Row(const Json& j) {
    if (!j.is_object() || !j["rank"].is_number_integer() || !j["score"].is_number_integer()) return std::nullopt;
    BoardRow row;
    row.rank = j["rank"].get<long long>();
    row.score = j["score"].get<long long>();
    if (j["name"].is_string()) row.name = j["name"].get<std::string>();
    if (j["date"].is_string()) row.date = j["date"].get<std::string>();
    return row;
}

std::vector<BoardRow> Rows(const Json& list) {
    std::vector<BoardRow> rows;
    if (!list.is_array()) return rows;
    for (const Json& j : list)
        if (auto row = Row(j)) rows.push_back(std::move(*row));
    return rows;
}

// A 4xx the service gives for a moment only: a twin of the submission under way, too many
// requests, a request that took too long. The rest of them end the submission.
bool Passing(int status) { return status == 408 || status == 409 || status == 429; }

long long Millis(std::chrono::system_clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

}  // namespace

OnlineScoreClient::OnlineScoreClient(Log& log, MainThreadQueue& mainThread, std::string address,
                                     std::unique_ptr<HttpClient> http, std::unique_ptr<OnlineStore> store)
    : log_(log),
      mainThread_(mainThread),
      address_(std::move(address)),
      http_(std::move(http)),
      store_(std::move(store)) {
    // Never the login name: a name goes public only when the player chooses it.
    std::random_device device;
    suggestedName_ = "Player " + std::to_string(1000 + device() % 9000);
    std::shared_ptr<bool> alive = alive_;
    store_->Load([this, alive](std::optional<OnlineCredentials> credentials, std::vector<QueuedSubmission> queue) {
        if (*alive) Loaded(std::move(credentials), std::move(queue));
    });
}

OnlineScoreClient::~OnlineScoreClient() { *alive_ = false; }

void OnlineScoreClient::Later(std::function<void()> work) {
    std::shared_ptr<bool> alive = alive_;
    mainThread_.Post([alive, work = std::move(work)] {
        if (*alive) work();
    });
}

void OnlineScoreClient::Loaded(std::optional<OnlineCredentials> credentials, std::vector<QueuedSubmission> queue) {
    loaded_ = true;
    if (credentials && !credentials->secret.empty()) credentials_ = std::move(credentials);
    // A relaunch keeps to the back-off the last run set, so that a player who relaunches often
    // does not hammer a service that keeps failing; a clock set back since delays a submission
    // by no more than the longest back-off.
    const Clock::time_point latest = now() + kMaxBackOff;
    for (QueuedSubmission& q : queue) {
        Clock::time_point next{std::chrono::milliseconds(std::max(0LL, q.nextTry))};
        queue_.push_back({q.id, std::move(q.body), q.attempts, std::min(next, latest), nullptr});
    }
    if (!credentials_) return;  // nothing leaves the machine before the player joins
    FetchGame();
    SendDue();
}

OnlineState OnlineScoreClient::State() const {
    OnlineState s;
    s.address = address_;
    s.joined = credentials_.has_value();
    if (credentials_) s.name = credentials_->name;
    s.rank = rank_;
    s.queued = queue_.size();
    s.reachable = reachable_;
    s.busy = busy();
    return s;
}

void OnlineScoreClient::Request(HttpRequest request, std::function<void(const HttpAnswer&)> done) {
    ++inFlight_;
    std::shared_ptr<bool> alive = alive_;
    const std::string bearer = request.bearer;
    http_->Send(std::move(request), [this, alive, bearer, done = std::move(done)](HttpAnswer answer) {
        if (!*alive) return;
        --inFlight_;
        Heard(answer);
        // Only the secret in use now: the answer to an older one says nothing of this player.
        if (answer.status == 401 && !bearer.empty() && credentials_ && credentials_->secret == bearer)
            Forget(Reason(answer));
        done(answer);
    });
}

void OnlineScoreClient::Heard(const HttpAnswer& answer) { reachable_ = answer.status != 0 && answer.status < 500; }

std::string OnlineScoreClient::Reason(const HttpAnswer& answer) {
    if (answer.status == 0) return "the service cannot be reached";
    Json body = Parse(answer.body);
    if (body.is_object() && body["error"].is_string()) return body["error"].get<std::string>();
    return "the service answered " + std::to_string(answer.status);
}

void OnlineScoreClient::Forget(const std::string& why) {
    const std::string name = credentials_ ? credentials_->name : "";
    credentials_.reset();
    store_->ForgetCredentials();
    // The queued games' tokens name the player the service lost: no other player can send them
    // (the service refuses another's game), so they go with the credentials.
    std::vector<std::function<void(Outcome)>> told;
    for (Queued& q : queue_) {
        if (q.id > 0) store_->Remove(q.id);
        if (q.done) told.push_back(std::move(q.done));
    }
    const size_t dropped = queue_.size();
    queue_.clear();
    sending_.reset();
    ahead_.reset();
    gamesNotBefore_ = {};
    rank_ = {};
    log_.Error("Leaderboard: the online board no longer knows the player " + name + " (" + why +
               "); the player's credentials are forgotten" +
               (dropped == 0   ? ""
                : dropped == 1 ? ", with 1 score that was waiting to be sent"
                               : ", with " + std::to_string(dropped) + " scores that were waiting to be sent") +
               ", and joining is offered again");
    for (auto& done : told) done(Outcome::Refused);
}

void OnlineScoreClient::Join(const std::string& name, std::function<void(const std::string&)> done) {
    if (credentials_ || joining_) {
        std::string why = credentials_ ? "" : "joining already";
        if (done) Later([done, why] { done(why); });
        return;
    }
    joining_ = true;
    HttpRequest join{"POST", "/v1/players", Json{{"name", name}}.dump(), "", HttpLane::Players};
    Request(std::move(join), [this, name, done](const HttpAnswer& answer) {
        joining_ = false;
        Json body = Parse(answer.body);
        if (answer.status / 100 != 2 || !body.is_object() || !body["player"].is_string() ||
            !body["secret"].is_string()) {
            std::string why = answer.status / 100 == 2 ? "the service's answer is not one it gives" : Reason(answer);
            log_.Error("Leaderboard: joining the online board failed: " + why);
            if (done) done(why);
            return;
        }
        OnlineCredentials c;
        c.player = body["player"].get<std::string>();
        c.secret = body["secret"].get<std::string>();
        c.name = body["name"].is_string() ? body["name"].get<std::string>() : name;
        store_->SaveCredentials(c);
        credentials_ = std::move(c);
        log_.Info("Leaderboard: joined the online board as " + credentials_->name);
        FetchGame();
        SendDue();
        if (done) done("");
    });
}

void OnlineScoreClient::FetchGame() {
    if (!credentials_ || ahead_ || fetchingGame_ || now() < gamesNotBefore_) return;
    fetchingGame_ = true;
    Request({"POST", "/v1/games", "", credentials_->secret, HttpLane::Players}, [this](const HttpAnswer& answer) {
        fetchingGame_ = false;
        Json body = Parse(answer.body);
        if (answer.status / 100 == 2 && body.is_object() && body["game"].is_string() &&
            body["seed"].is_number_unsigned()) {
            ahead_ = OnlineGame{body["game"].get<std::string>(), body["seed"].get<uint64_t>()};
            return;
        }
        if (answer.status == 429) gamesNotBefore_ = now() + std::chrono::seconds(std::max(1, answer.retryAfter));
        // The next game is played on the machine's own seed, for the local board alone. A 401
        // has said so already, as the player forgotten.
        if (answer.status != 0 && answer.status < 500 && answer.status != 401)
            log_.Error("Leaderboard: no online game from the service: " + Reason(answer));
    });
}

std::optional<OnlineGame> OnlineScoreClient::TakeGame() {
    std::optional<OnlineGame> game = std::exchange(ahead_, std::nullopt);
    // A new game is when the ones kept back are sent again.
    FetchGame();
    SendDue();
    return game;
}

void OnlineScoreClient::Submit(const OnlineGame& game, std::vector<Move> moves, long long score,
                               std::function<void(Outcome)> done) {
    Json list = Json::array();
    for (const Move& m : moves) list.push_back({m[0], m[1], m[2]});
    if (loaded_ && !credentials_) {
        // The game was dealt for a player the service has since lost (said with one line then):
        // no one can send it now.
        if (done) Later([done] { done(Outcome::Refused); });
        return;
    }
    std::string body = Json{{"game", game.token}, {"moves", list}, {"score", score}}.dump();
    std::shared_ptr<bool> alive = alive_;
    // Kept first, so that a crash or a lost answer loses nothing; sent once the store has it.
    ++storing_;
    store_->Queue(body, [this, alive, body, done](long long id) {
        if (!*alive) return;
        --storing_;
        if (id <= 0) {
            // The store could not keep it: it is sent all the same, only not again at a later launch.
            id = --unkept_;
        }
        queue_.push_back({id, body, 0, {}, done});
        SendDue();
    });
}

void OnlineScoreClient::SendDue() {
    // One at a time, the oldest due first; each answer that counted or ended one sends the next.
    if (!credentials_ || sending_) return;
    const auto t = now();
    for (const Queued& q : queue_)
        if (t >= q.notBefore) {
            Send(q.id);
            return;
        }
}

void OnlineScoreClient::Send(long long id) {
    auto it = std::find_if(queue_.begin(), queue_.end(), [id](const Queued& q) { return q.id == id; });
    if (it == queue_.end() || sending_) return;
    sending_ = id;
    Request({"POST", "/v1/scores", it->body, credentials_->secret, HttpLane::Scores},
            [this, id](const HttpAnswer& answer) { Finish(id, answer); });
}

void OnlineScoreClient::Finish(long long id, const HttpAnswer& answer) {
    auto it = std::find_if(queue_.begin(), queue_.end(), [id](const Queued& q) { return q.id == id; });
    if (it == queue_.end()) return;  // gone with a forgotten player
    std::function<void(Outcome)> done = std::exchange(it->done, nullptr);
    sending_.reset();
    if (answer.status / 100 == 2) {
        Json body = Parse(answer.body);
        if (body.is_object() && body["rank"].is_number_integer())
            rank_[size_t(BoardSpan::All)] = body["rank"].get<long long>();
        if (id > 0) store_->Remove(id);
        queue_.erase(it);
        if (done) done(Outcome::Accepted);
        SendDue();
        return;
    }
    if (answer.status / 100 == 4 && !Passing(answer.status)) {
        log_.Error("Leaderboard: the online board refused a score: " + Reason(answer));
        if (id > 0) store_->Remove(id);
        queue_.erase(it);
        if (done) done(Outcome::Refused);
        SendDue();
        return;
    }
    // No answer, a 5xx, or a 4xx of the moment: kept, and sent again later. The rest wait for
    // the next round too: a service that failed one would fail them all now.
    ++it->attempts;
    auto wait = kFirstBackOff * (1LL << std::min(it->attempts - 1, 10));
    if (answer.status == 429) wait = std::max<std::chrono::seconds>(wait, std::chrono::seconds(answer.retryAfter));
    it->notBefore = now() + std::min<std::chrono::seconds>(wait, kMaxBackOff);
    if (id > 0) store_->Postpone(id, it->attempts, Millis(it->notBefore));
    if (done) done(Outcome::Queued);
}

void OnlineScoreClient::Read(BoardSpan span, std::function<void(std::optional<BoardPage>)> done) {
    // Nothing leaves the machine before the player joins, not even a look at the board.
    if (!credentials_) {
        if (done) Later([done] { done(std::nullopt); });
        return;
    }
    struct Pending {
        std::optional<BoardPage> page;
        bool board = false, me = false;
    };
    auto pending = std::make_shared<Pending>();
    pending->page = BoardPage{};
    pending->page->span = span;
    auto finish = [pending, done] {
        if (!pending->board || !pending->me) return;
        if (pending->page && pending->page->me)
            for (std::vector<BoardRow>* list : {&pending->page->entries, &pending->page->around})
                for (BoardRow& r : *list) r.mine = r.rank == pending->page->me->rank;
        if (done) done(std::move(pending->page));
    };
    const std::string board = std::string("/v1/boards/") + BoardName(span);
    HttpRequest top{"GET", board + "?start=0&count=100", "", "", HttpLane::Boards};
    Request(std::move(top), [pending, finish](const HttpAnswer& answer) {
        pending->board = true;
        Json body = Parse(answer.body);
        if (answer.status / 100 != 2 || !body.is_object()) {
            pending->page.reset();
        } else if (pending->page) {
            pending->page->entries = Rows(body["entries"]);
            if (body["total"].is_number_integer()) pending->page->total = body["total"].get<long long>();
        }
        finish();
    });
    HttpRequest me{"GET", board + "/me", "", credentials_->secret, HttpLane::Boards};
    Request(std::move(me), [this, span, pending, finish](const HttpAnswer& answer) {
        pending->me = true;
        Json body = Parse(answer.body);
        if (answer.status / 100 == 2 && body.is_object()) {
            std::optional<long long> rank;
            if (body["rank"].is_number_integer()) rank = body["rank"].get<long long>();
            rank_[size_t(span)] = rank;
            if (pending->page && rank) {
                std::vector<BoardRow> around = Rows(body["entries"]);
                for (const BoardRow& r : around)
                    if (r.rank == *rank) pending->page->me = r;
                pending->page->around = std::move(around);
            }
        }
        finish();
    });
}
