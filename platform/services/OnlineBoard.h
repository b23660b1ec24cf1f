#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The online score service as the game sees it: one board for every player, which counts a
// score only when the service, replaying the game's moves from the seed it issued, reaches
// that score. Every call returns at once; answers come later on the main thread, at the start
// of a frame. Until the player joins, nothing leaves the machine.

enum class BoardSpan { Day, Week, All };

struct BoardRow {
    long long rank = 0;  // 1 is the best
    std::string name;
    long long score = 0;
    std::string date;  // UTC, as the service writes it
    bool mine = false;
    bool operator==(const BoardRow&) const = default;
};

struct BoardPage {
    BoardSpan span = BoardSpan::All;
    std::vector<BoardRow> entries;   // the top of the board, best first
    long long total = 0;             // players on this board
    std::optional<BoardRow> me;      // the player's own row, when joined and on this board
    std::vector<BoardRow> around;    // the entries around the player's own, best first
};

// A game played on the service's seed: the token proves the seed came from the service.
struct OnlineGame {
    std::string token;
    uint64_t seed = 0;
    bool operator==(const OnlineGame&) const = default;
};

struct OnlineState {
    std::string address;  // the service's address; empty: no service is configured
    bool joined = false;
    std::string name;                          // the name on the boards, when joined
    std::array<std::optional<long long>, 3> rank;  // by BoardSpan, from the last answer
    size_t queued = 0;       // submissions waiting to be sent
    bool reachable = true;   // false after a request found no service (until one succeeds)
    bool busy = false;       // a request on its way, or an answer from the store awaited
};

class OnlineBoard {
public:
    using Move = std::array<int, 3>;  // slot, row, column: as the deal record keeps them
    enum class Outcome {
        Accepted,  // counted on the boards
        Queued,    // kept, sent again later (no network, the service down, a 5xx)
        Refused,   // a 4xx: ended with one error line
    };

    virtual ~OnlineBoard() = default;
    virtual OnlineState State() const = 0;
    // A name to offer in the join prompt; never the login name.
    virtual std::string SuggestedName() const = 0;
    // Registers the player under `name`; `error` is empty on success, else the reason to show.
    virtual void Join(const std::string& name, std::function<void(const std::string& error)> done) = 0;
    // A seed fetched ahead for the next game (and the next one asked for), or none: not joined,
    // offline, or not fetched yet. Never waits.
    virtual std::optional<OnlineGame> TakeGame() = 0;
    // The moves of a game played on `game`, ended with `score`: queued first, so that it is
    // never lost, then sent.
    virtual void Submit(const OnlineGame& game, std::vector<Move> moves, long long score,
                        std::function<void(Outcome)> done) = 0;
    // One board's top 100 and the player's place; none when the service cannot be reached.
    virtual void Read(BoardSpan span, std::function<void(std::optional<BoardPage>)> done) = 0;
};

// What an implementation of OnlineBoard needs from a platform: HTTP requests answered on the
// main thread, and a small store kept in the data directory (SQLite on the desktop, IndexedDB in
// the browser) for the player's credentials and the queue.
//
// Requests of one lane go in the order they were asked for; no lane waits for another's, so that
// a submission the service sits on holds up neither the next game's seed nor a look at the board.
enum class HttpLane { Players, Boards, Scores };
struct HttpRequest {
    std::string method;  // "GET", "POST", "PUT"
    std::string path;    // from the service's address on, "/v1/games"
    std::string body;    // JSON, or empty
    std::string bearer;  // the player's secret, or empty
    HttpLane lane = HttpLane::Players;
};
struct HttpAnswer {
    int status = 0;  // 0: no answer (no network, refused, timed out)
    std::string body;
    int retryAfter = 0;  // seconds, from a 429's Retry-After
};
class HttpClient {
public:
    virtual ~HttpClient() = default;
    virtual void Send(HttpRequest request, std::function<void(HttpAnswer)> done) = 0;
};

struct QueuedSubmission {
    long long id = 0;  // the store's own, for Remove
    std::string body;  // the request body, as it will be sent
    int attempts = 0;
    // Not sent again before this wall-clock time, in milliseconds since 1970; 0: at once. Kept
    // with it, so that a relaunch keeps to the back-off too.
    long long nextTry = 0;
};
struct OnlineCredentials {
    std::string player;
    std::string secret;
    std::string name;
};
class OnlineStore {
public:
    virtual ~OnlineStore() = default;
    // Reads what is kept: the credentials (none until the player joined) and the queue, oldest
    // first. `done` runs on the main thread.
    virtual void Load(std::function<void(std::optional<OnlineCredentials>, std::vector<QueuedSubmission>)> done) = 0;
    virtual void SaveCredentials(const OnlineCredentials& credentials) = 0;
    // The service no longer knows the player: the credentials go, and joining starts afresh.
    virtual void ForgetCredentials() = 0;
    // Keeps a submission durably before it is sent; `done` gets its id.
    virtual void Queue(const std::string& body, std::function<void(long long id)> done) = 0;
    // A try that failed: its count of tries and when the next one may go.
    virtual void Postpone(long long id, int attempts, long long nextTry) = 0;
    virtual void Remove(long long id) = 0;
};
