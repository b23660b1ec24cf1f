#pragma once

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "server/GameToken.h"
#include "server/RedisClient.h"

// The leaderboard's API without the HTTP around it: players, games, scores proved by replaying
// their moves, and the boards. It keeps nothing between calls: everything is in Redis, so any
// number of processes serve one board.
class ScoreService {
public:
    struct Limits {
        int perPlayerPerMinute = 30;    // new games, and scores, of one player
        int perAddressPerMinute = 120;  // new games, and scores, from one address
        int playersPerAddressPerMinute = 10;
    };
    static constexpr int kMaxMoves = 10000;
    static constexpr int kMaxCount = 100;
    static constexpr int64_t kTokenLifetime = 7 * 24 * 3600;

    // What one call answers: a status, a JSON body, and for 429 the seconds to wait.
    struct Answer {
        int status = 200;
        nlohmann::json body;
        int retryAfter = 0;
        std::string text;  // the body already written as JSON (a board's page), when not empty
    };
    // What a call carries: its body, the secret of its Authorization header, its address.
    struct Call {
        std::string body;
        std::string secret;
        std::string address;
    };

    ScoreService(RedisClient& redis, GameToken tokens, Limits limits);
    // The clock, seconds since the epoch; tests and benches leave it.
    std::function<int64_t()> now;

    Answer NewPlayer(const Call& c);
    Answer Rename(const Call& c);
    Answer NewGame(const Call& c);
    Answer SubmitScore(const Call& c);
    Answer Board(const std::string& board, const std::string& start, const std::string& count);
    Answer Me(const Call& c, const std::string& board);

    static Answer Error(int status, const std::string& reason);
    // A random string of `bytes` bytes from the OS, in base64url.
    static std::string RandomText(size_t bytes);
    // Keys of a board (all, day, week) at a moment: the sorted set, the dates of its bests and the
    // names of its players (a page reads them in one command each). The part in braces is the
    // board's hash tag, so that a cluster keeps the three on one node.
    struct BoardKeys {
        std::string scores, dates, names;
        int64_t expiresAt = 0;  // 0: never
    };
    static std::optional<BoardKeys> KeysOf(const std::string& board, int64_t now);

private:
    RedisClient& redis_;
    GameToken tokens_;
    Limits limits_;

    std::optional<std::string> PlayerOf(const std::string& secret);
    std::optional<Answer> Limit(const std::string& what, const std::string& who, int perMinute);
    // A page's entries as JSON: the members with their scores, and their names and dates in order.
    static void WriteEntries(std::string& out, const RedisReply& withScores, const RedisReply& names,
                             const RedisReply& dates, long long firstRank);
};
