#include "server/ScoreService.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <chrono>
#include <cstdio>

#include "core/Replay.h"
#include "server/PlayerName.h"

using nlohmann::json;

namespace {

std::string Sha256Hex(const std::string& s) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(s.data(), s.size(), md, &len, EVP_sha256(), nullptr);
    static const char hex[] = "0123456789abcdef";
    std::string out;
    for (unsigned i = 0; i < len; ++i) {
        out += hex[md[i] >> 4];
        out += hex[md[i] & 15];
    }
    return out;
}

std::string Day(int64_t days) {
    std::chrono::year_month_day ymd{std::chrono::sys_days{std::chrono::days{days}}};
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", int(ymd.year()), unsigned(ymd.month()), unsigned(ymd.day()));
    return text;
}

int64_t DaysOf(int64_t seconds) { return seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400; }

std::string PlayerKey(const std::string& id) { return "player:{" + id + "}"; }

std::optional<json> ParseObject(const std::string& body) {
    json j = json::parse(body, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    return j;
}

// Why the replay refuses a game, in the player's words; nothing when the moves make the score.
std::optional<std::string> Verify(uint64_t seed, const json& moves, long long score) {
    Replay game(seed);
    for (size_t i = 0; i < moves.size(); ++i) {
        const json& m = moves[i];
        const std::string which = "move " + std::to_string(i + 1);
        if (!m.is_array() || m.size() != 3 || !m[0].is_number_integer() || !m[1].is_number_integer() ||
            !m[2].is_number_integer())
            return which + " is not [slot, row, column]";
        auto small = [](const json& v) { return v.get<long long>() >= -100 && v.get<long long>() <= 100; };
        if (!small(m[0]) || !small(m[1]) || !small(m[2])) return which + " does not fit";
        switch (game.Place(m[0].get<int>(), m[1].get<int>(), m[2].get<int>())) {
            case Replay::Move::Placed:
                break;
            case Replay::Move::NoPiece:
                return which + " names a slot with no piece";
            case Replay::Move::DoesNotFit:
                return which + " does not fit";
            case Replay::Move::AfterTheEnd:
                return which + " comes after the end of the game";
        }
    }
    if (!game.over()) return "the game is not over";
    if (game.score() != score) return "the moves do not make this score";
    return std::nullopt;
}

}  // namespace

ScoreService::ScoreService(RedisClient& redis, GameToken tokens, Limits limits)
    : now([] { return int64_t(std::time(nullptr)); }), redis_(redis), tokens_(std::move(tokens)), limits_(limits) {}

ScoreService::Answer ScoreService::Error(int status, const std::string& reason) {
    return {status, json{{"error", reason}}, 0};
}

std::string ScoreService::RandomText(size_t bytes) {
    std::string raw(bytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), int(bytes)) != 1)
        throw std::runtime_error("no random bytes");
    return GameToken::Base64Url(raw);
}

std::optional<ScoreService::BoardKeys> ScoreService::KeysOf(const std::string& board, int64_t t) {
    const int64_t day = DaysOf(t);
    if (board == "all") return BoardKeys{"board:{all}", "dates:{all}", "names:{all}", 0};
    // The day and week boards go a day after their period, once nobody is shown them.
    if (board == "day") {
        std::string tag = "{day:" + Day(day) + "}";
        return BoardKeys{"board:" + tag, "dates:" + tag, "names:" + tag, (day + 2) * 86400};
    }
    if (board == "week") {
        const int64_t monday = day - (day + 3) % 7;  // the epoch's first day was a Thursday
        std::string tag = "{week:" + Day(monday) + "}";
        return BoardKeys{"board:" + tag, "dates:" + tag, "names:" + tag, (monday + 8) * 86400};
    }
    return std::nullopt;
}

std::optional<std::string> ScoreService::PlayerOf(const std::string& secret) {
    if (secret.empty() || secret.size() > 200) return std::nullopt;
    RedisReply id = redis_.Run({"GET", "secret:" + Sha256Hex(secret)});
    if (id.nil()) return std::nullopt;
    return id.str;
}

std::optional<ScoreService::Answer> ScoreService::Limit(const std::string& what, const std::string& who,
                                                        int perMinute) {
    const int64_t t = now();
    const std::string key = "rate:" + what + ":" + who + ":" + std::to_string(t / 60);
    auto r = redis_.Pipeline({{"INCR", key}, {"EXPIRE", key, "120", "NX"}});
    if (r[0].integer <= perMinute) return std::nullopt;
    Answer a = Error(429, "too many requests; try again later");
    a.retryAfter = int(60 - t % 60);
    return a;
}

ScoreService::Answer ScoreService::NewPlayer(const Call& c) {
    auto body = ParseObject(c.body);
    if (!body || !(*body)["name"].is_string()) return Error(400, "the body must be {\"name\": NAME}");
    const std::string name = (*body)["name"];
    if (auto why = PlayerName::Refusal(name)) return Error(400, *why);
    if (auto limited = Limit("players", c.address, limits_.playersPerAddressPerMinute)) return *limited;
    const std::string id = RandomText(12), secret = RandomText(32);
    // Only the secret's hash is kept: a copy of the database signs in as nobody.
    redis_.Pipeline({{"HSET", PlayerKey(id), "name", name, "created", std::to_string(now())},
                     {"SET", "secret:" + Sha256Hex(secret), id}});
    return {201, json{{"player", id}, {"secret", secret}}, 0};
}

ScoreService::Answer ScoreService::Rename(const Call& c) {
    auto player = PlayerOf(c.secret);
    if (!player) return Error(401, "a player's secret is needed");
    auto body = ParseObject(c.body);
    if (!body || !(*body)["name"].is_string()) return Error(400, "the body must be {\"name\": NAME}");
    const std::string name = (*body)["name"];
    if (auto why = PlayerName::Refusal(name)) return Error(400, *why);
    // The boards the player is on show the new name at once.
    const int64_t t = now();
    std::vector<BoardKeys> boards = {*KeysOf("all", t), *KeysOf("day", t), *KeysOf("week", t)};
    std::vector<RedisClient::Command> on;
    for (auto& b : boards) on.push_back({"ZSCORE", b.scores, *player});
    auto scored = redis_.Pipeline(on);
    std::vector<RedisClient::Command> write = {{"HSET", PlayerKey(*player), "name", name}};
    for (size_t i = 0; i < boards.size(); ++i)
        if (!scored[i].nil()) write.push_back({"HSET", boards[i].names, *player, name});
    redis_.Pipeline(write);
    return {200, json{{"player", *player}, {"name", name}}, 0};
}

ScoreService::Answer ScoreService::NewGame(const Call& c) {
    auto player = PlayerOf(c.secret);
    if (!player) return Error(401, "a player's secret is needed");
    if (auto limited = Limit("games", "p:" + *player, limits_.perPlayerPerMinute)) return *limited;
    if (auto limited = Limit("games", "a:" + c.address, limits_.perAddressPerMinute)) return *limited;
    uint64_t seed = 0;
    if (RAND_bytes(reinterpret_cast<unsigned char*>(&seed), sizeof seed) != 1) throw std::runtime_error("no random");
    seed &= (uint64_t(1) << 53) - 1;  // a browser's numbers hold 53 bits exactly
    GameToken::Claims claims{*player, seed, now() + kTokenLifetime, RandomText(12)};
    return {201, json{{"game", tokens_.Sign(claims)}, {"seed", seed}}, 0};
}

ScoreService::Answer ScoreService::SubmitScore(const Call& c) {
    auto player = PlayerOf(c.secret);
    if (!player) return Error(401, "a player's secret is needed");
    auto body = ParseObject(c.body);
    if (!body || !(*body)["game"].is_string() || !(*body)["moves"].is_array() || !(*body)["score"].is_number_integer())
        return Error(400, "the body must be {\"game\": TOKEN, \"moves\": [[slot, row, column], ...], \"score\": N}");
    const json& moves = (*body)["moves"];
    if (moves.size() > size_t(kMaxMoves)) return Error(400, "too many moves (at most 10000)");
    auto claims = tokens_.Verify((*body)["game"].get<std::string>());
    if (!claims) return Error(403, "the game token is not valid");
    if (claims->expires <= now()) return Error(403, "the game token has expired");
    if (claims->player != *player) return Error(403, "the game belongs to another player");
    const std::string gameKey = "game:{" + claims->id + "}";
    const int64_t t = now();
    std::vector<BoardKeys> boards = {*KeysOf("all", t), *KeysOf("day", t), *KeysOf("week", t)};

    // Every write waits for the disk (appendfsync always), so the writes of a submission go in
    // as few round trips as they can: the counters, the claim on the game and the bests so far
    // together. One submission of a game goes ahead; a twin arriving meanwhile waits for its
    // answer. A process that dies with the claim leaves "pending" for 30 s only, and the boards
    // keep bests only, so the game's next attempt counts it once.
    const std::string window = std::to_string(t / 60);
    const std::string byPlayer = "rate:scores:p:" + *player + ":" + window,
                      byAddress = "rate:scores:a:" + c.address + ":" + window;
    std::vector<RedisClient::Command> first = {{"INCR", byPlayer},
                                               {"EXPIRE", byPlayer, "120", "NX"},
                                               {"INCR", byAddress},
                                               {"EXPIRE", byAddress, "120", "NX"},
                                               {"SET", gameKey, "pending", "NX", "EX", "30"}};
    for (auto& b : boards) first.push_back({"ZSCORE", b.scores, *player});
    first.push_back({"HGET", PlayerKey(*player), "name"});
    auto got = redis_.Pipeline(first);
    const std::string name = got.back().nil() ? "" : got.back().str;
    const bool claimed = !got[4].nil();
    auto release = [&] {
        if (claimed) redis_.Run({"DEL", gameKey});
    };
    if (got[0].integer > limits_.perPlayerPerMinute || got[2].integer > limits_.perAddressPerMinute) {
        release();
        Answer a = Error(429, "too many requests; try again later");
        a.retryAfter = int(60 - t % 60);
        return a;
    }
    if (!claimed) {
        RedisReply seen = redis_.Run({"GET", gameKey});
        if (seen.nil() || seen.str == "pending") return Error(409, "this game is being submitted; try again");
        return Answer{200, json::parse(seen.str), 0};
    }
    const long long score = (*body)["score"].get<long long>();
    if (auto why = Verify(claims->seed, moves, score)) {
        release();
        return Error(422, *why);
    }

    const std::string lifetime = std::to_string(kTokenLifetime + 86400);
    const std::string date = Day(DaysOf(t)), scoreText = std::to_string(score);
    std::vector<RedisClient::Command> write;
    const RedisReply* previous = &got[5];
    for (size_t i = 0; i < boards.size(); ++i) {
        const BoardKeys& b = boards[i];
        write.push_back({"ZADD", b.scores, "GT", scoreText, *player});
        if (previous[i].nil() || std::stoll(previous[i].str) < score) write.push_back({"HSET", b.dates, *player, date});
        if (previous[i].nil()) write.push_back({"HSET", b.names, *player, name});
        if (b.expiresAt)
            for (const std::string* key : {&b.scores, &b.dates, &b.names})
                write.push_back({"EXPIREAT", *key, std::to_string(b.expiresAt)});
    }
    write.push_back({"ZREVRANK", boards[0].scores, *player});
    write.push_back({"ZSCORE", boards[0].scores, *player});
    auto written = redis_.Pipeline(write);
    const long long rank = written[written.size() - 2].integer + 1;
    const long long best = std::stoll(written.back().str);
    json answer{{"accepted", true}, {"best", best}, {"rank", rank}};
    redis_.Run({"SET", gameKey, answer.dump(), "EX", lifetime});
    return {200, answer, 0};
}

json ScoreService::Entries(const RedisReply& withScores, const BoardKeys& keys, long long firstRank) {
    RedisClient::Command names = {"HMGET", keys.names}, dates = {"HMGET", keys.dates};
    std::vector<std::string> scores;
    for (size_t i = 0; i + 1 < withScores.elements.size(); i += 2) {
        names.push_back(withScores.elements[i].str);
        dates.push_back(withScores.elements[i].str);
        scores.push_back(withScores.elements[i + 1].str);
    }
    json entries = json::array();
    if (scores.empty()) return entries;
    auto got = redis_.Pipeline({names, dates});
    auto text = [](const RedisReply& list, size_t i) {
        return i < list.elements.size() && !list.elements[i].nil() ? list.elements[i].str : std::string();
    };
    for (size_t i = 0; i < scores.size(); ++i)
        entries.push_back({{"rank", firstRank + (long long)i},
                           {"name", text(got[0], i)},
                           {"score", std::stoll(scores[i])},
                           {"date", text(got[1], i)}});
    return entries;
}

ScoreService::Answer ScoreService::Board(const std::string& board, const std::string& startText,
                                         const std::string& countText) {
    auto keys = KeysOf(board, now());
    if (!keys) return Error(404, "no such board");
    auto number = [](const std::string& s, long long fallback, long long most) -> std::optional<long long> {
        if (s.empty()) return fallback;
        if (s.size() > 12 || s.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
        long long v = std::stoll(s);
        if (v > most) return std::nullopt;
        return v;
    };
    auto start = number(startText, 0, 1'000'000'000), count = number(countText, kMaxCount, kMaxCount);
    if (!start) return Error(400, "start must be a whole number");
    if (!count || *count < 1) return Error(400, "count must be from 1 to 100");
    auto r = redis_.Pipeline(
        {{"ZREVRANGE", keys->scores, std::to_string(*start), std::to_string(*start + *count - 1), "WITHSCORES"},
         {"ZCARD", keys->scores}});
    return {200, json{{"entries", Entries(r[0], *keys, *start + 1)}, {"total", r[1].integer}}, 0};
}

ScoreService::Answer ScoreService::Me(const Call& c, const std::string& board) {
    auto keys = KeysOf(board, now());
    if (!keys) return Error(404, "no such board");
    auto player = PlayerOf(c.secret);
    if (!player) return Error(401, "a player's secret is needed");
    auto r = redis_.Pipeline(
        {{"ZREVRANK", keys->scores, *player}, {"ZSCORE", keys->scores, *player}, {"ZCARD", keys->scores}});
    json out{{"rank", nullptr}, {"best", nullptr}, {"entries", json::array()}, {"total", r[2].integer}};
    if (!r[0].nil()) {
        const long long rank = r[0].integer, from = std::max(0LL, rank - 2);
        out["rank"] = rank + 1;
        out["best"] = std::stoll(r[1].str);
        RedisReply around =
            redis_.Run({"ZREVRANGE", keys->scores, std::to_string(from), std::to_string(rank + 2), "WITHSCORES"});
        out["entries"] = Entries(around, *keys, from + 1);
    }
    return {200, out, 0};
}
