#include "server/ScoreService.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <charconv>
#include <chrono>
#include <cstdio>

#include "core/Replay.h"
#include "server/PlayerName.h"
#include "server/RedisScript.h"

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
    return {status, json{{"error", reason}}, 0, {}};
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
    return {201, json{{"player", id}, {"secret", secret}}, 0, {}};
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
    return {200, json{{"player", *player}, {"name", name}}, 0, {}};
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
    return {201, json{{"game", tokens_.Sign(claims)}, {"seed", seed}}, 0, {}};
}

ScoreService::Answer ScoreService::SubmitScore(const Call& c) {
    if (c.secret.empty() || c.secret.size() > 200) return Error(401, "a player's secret is needed");
    // What can be refused without Redis is refused first, still after the player is known.
    auto refuse = [&](int status, const std::string& reason) {
        return PlayerOf(c.secret) ? Error(status, reason) : Error(401, "a player's secret is needed");
    };
    auto body = ParseObject(c.body);
    if (!body || !(*body)["game"].is_string() || !(*body)["moves"].is_array() || !(*body)["score"].is_number_integer())
        return refuse(400, "the body must be {\"game\": TOKEN, \"moves\": [[slot, row, column], ...], \"score\": N}");
    const json& moves = (*body)["moves"];
    if (moves.size() > size_t(kMaxMoves)) return refuse(400, "too many moves (at most 10000)");
    auto claims = tokens_.Verify((*body)["game"].get<std::string>());
    if (!claims) return refuse(403, "the game token is not valid");
    if (claims->expires <= now()) return refuse(403, "the game token has expired");
    // The replay needs only the signed seed: it runs before Redis is asked, so that everything a
    // submission asks of Redis goes in one step (below). Its cost is bounded by the body's size.
    const long long score = (*body)["score"].get<long long>();
    const std::optional<std::string> refusal = Verify(claims->seed, moves, score);

    // Under appendfsync always every round trip that writes waits for a flush of the disk; Redis
    // flushes once for all the clients it served in a turn. So a submission is one script: the
    // secret, the counters, the game's first answer if it has one, and the bests, all at once,
    // and no twin of the same game can come in between.
    const int64_t t = now();
    std::vector<BoardKeys> boards = {*KeysOf("all", t), *KeysOf("day", t), *KeysOf("week", t)};
    const std::string window = std::to_string(t / 60);
    RedisClient::Command keys = {"secret:" + Sha256Hex(c.secret), "rate:scores:p:" + claims->player + ":" + window,
                                 "rate:scores:a:" + c.address + ":" + window, "game:{" + claims->id + "}",
                                 PlayerKey(claims->player)};
    RedisClient::Command args = {claims->player,
                                 std::to_string(limits_.perPlayerPerMinute),
                                 std::to_string(limits_.perAddressPerMinute),
                                 refusal ? "refused" : "",
                                 std::to_string(score),
                                 Day(DaysOf(t)),
                                 std::to_string(kTokenLifetime + 86400)};
    for (const BoardKeys& b : boards) {
        keys.insert(keys.end(), {b.scores, b.dates, b.names});
        args.push_back(std::to_string(b.expiresAt));
    }
    static const RedisScript submit(R"lua(
local player = redis.call('GET', KEYS[1])
if not player then return {'unknown'} end
if player ~= ARGV[1] then return {'foreign'} end
local byPlayer = redis.call('INCR', KEYS[2])
redis.call('EXPIRE', KEYS[2], 120, 'NX')
local byAddress = redis.call('INCR', KEYS[3])
redis.call('EXPIRE', KEYS[3], 120, 'NX')
if byPlayer > tonumber(ARGV[2]) or byAddress > tonumber(ARGV[3]) then return {'limited'} end
local seen = redis.call('GET', KEYS[4])
if seen then return {'seen', seen} end
if ARGV[4] ~= '' then return {'refused'} end
local score = tonumber(ARGV[5])
local name = redis.call('HGET', KEYS[5], 'name') or ''
for b = 0, 2 do
  local scores, dates, names = KEYS[6 + 3 * b], KEYS[7 + 3 * b], KEYS[8 + 3 * b]
  local previous = redis.call('ZSCORE', scores, player)
  redis.call('ZADD', scores, 'GT', ARGV[5], player)
  if not previous or tonumber(previous) < score then redis.call('HSET', dates, player, ARGV[6]) end
  if not previous then redis.call('HSET', names, player, name) end
  local expiresAt = ARGV[8 + b]
  if expiresAt ~= '0' then
    for _, key in ipairs({scores, dates, names}) do redis.call('EXPIREAT', key, expiresAt) end
  end
end
local rank = redis.call('ZREVRANK', KEYS[6], player) + 1
local best = redis.call('ZSCORE', KEYS[6], player)
local answer = '{"accepted":true,"best":' .. best .. ',"rank":' .. rank .. '}'
redis.call('SET', KEYS[4], answer, 'EX', ARGV[7])
return {'accepted', answer}
)lua",
                                    false);
    RedisReply r = submit.Run(redis_, keys, args);
    const std::string what = r.elements.empty() ? "" : r.elements[0].str;
    if (what == "unknown") return Error(401, "a player's secret is needed");
    if (what == "foreign") return Error(403, "the game belongs to another player");
    if (what == "limited") {
        Answer a = Error(429, "too many requests; try again later");
        a.retryAfter = int(60 - t % 60);
        return a;
    }
    if (what == "refused") return Error(422, *refusal);
    if ((what == "seen" || what == "accepted") && r.elements.size() == 2)
        return Answer{200, json::parse(r.elements[1].str), 0, {}};
    throw std::runtime_error("the submission script answered " + what);
}

namespace {

// The five entries around a player, with their rank and best, and the board's size, in one
// round trip: the board's size, its members and scores, their names, their dates, the rank and
// the best. All its keys share the board's hash tag.
const RedisScript& AroundScript() {
    static const RedisScript page(R"lua(
local rank = redis.call('ZREVRANK', KEYS[1], ARGV[1])
if not rank then return {redis.call('ZCARD', KEYS[1]), {}, {}, {}} end
local best = redis.call('ZSCORE', KEYS[1], ARGV[1])
local page = redis.call('ZREVRANGE', KEYS[1], math.max(0, rank - 2), rank + 2, 'WITHSCORES')
local total = redis.call('ZCARD', KEYS[1])
if #page == 0 then return {total, {}, {}, {}} end
local members = {}
for i = 1, #page, 2 do members[#members + 1] = page[i] end
return {total, page, redis.call('HMGET', KEYS[3], unpack(members)), redis.call('HMGET', KEYS[2], unpack(members)),
        rank, best}
)lua",
                                  true);
    return page;
}

// A string in JSON: names are printable UTF-8 (checked when they are set), so only quotes,
// backslashes and, should one ever get in, control characters need escaping.
void WriteString(std::string& out, const std::string& s) {
    out += '"';
    size_t plain = 0;  // the start of the run of characters that go out as they are
    for (size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c != '"' && c != '\\' && c >= 0x20) continue;
        out.append(s, plain, i - plain);
        plain = i + 1;
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        }
    }
    out.append(s, plain, s.size() - plain);
    out += '"';
}

}  // namespace

void ScoreService::WriteEntries(std::string& out, const RedisReply& withScores, const RedisReply& names,
                                const RedisReply& dates, long long firstRank) {
    // A page of a hundred is the service's most frequent answer: it is written straight out, in
    // the order of keys the JSON library writes, rather than built as a tree first.
    out += '[';
    static const std::string none;
    auto text = [](const RedisReply& list, size_t i) -> const std::string& {
        return i < list.elements.size() && !list.elements[i].nil() ? list.elements[i].str : none;
    };
    char number[24];
    auto integer = [&](long long v) { out.append(number, std::to_chars(number, number + sizeof number, v).ptr); };
    for (size_t i = 0; i + 1 < withScores.elements.size(); i += 2) {
        if (i) out += ',';
        out += "{\"date\":";
        WriteString(out, text(dates, i / 2));
        out += ",\"name\":";
        WriteString(out, text(names, i / 2));
        out += ",\"rank\":";
        integer(firstRank + (long long)(i / 2));
        out += ",\"score\":";
        integer(std::stoll(withScores.elements[i + 1].str));
        out += '}';
    }
    out += ']';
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
    // Plain commands, two round trips: reads wait for no flush, and Redis, which every process
    // shares, spends less on them than on a script that hands a hundred entries through Lua.
    const std::string first = std::to_string(*start), last = std::to_string(*start + *count - 1);
    auto r = redis_.PipelineViews({
        {"ZREVRANGE", keys->scores, first, last, "WITHSCORES"}, {"ZCARD", keys->scores}});
    const RedisReply &withScores = r[0], &total = r[1];
    std::vector<RedisReply> lists;
    if (!withScores.elements.empty()) {
        // The members' names and dates, asked for with the members the page already holds.
        std::vector<RedisClient::Views> fields(2);
        fields[0].reserve(withScores.elements.size() / 2 + 2);
        fields[0] = {"HMGET", keys->names};
        for (size_t i = 0; i + 1 < withScores.elements.size(); i += 2) fields[0].push_back(withScores.elements[i].str);
        fields[1] = fields[0];
        fields[1][1] = keys->dates;
        lists = redis_.PipelineViews(fields);
    }
    static const RedisReply none;
    Answer a;
    a.text.reserve(size_t(*count) * 80 + 32);
    a.text = "{\"entries\":";
    WriteEntries(a.text, withScores, lists.empty() ? none : lists[0], lists.empty() ? none : lists[1], *start + 1);
    a.text += ",\"total\":" + std::to_string(total.integer) + "}";
    return a;
}

ScoreService::Answer ScoreService::Me(const Call& c, const std::string& board) {
    auto keys = KeysOf(board, now());
    if (!keys) return Error(404, "no such board");
    auto player = PlayerOf(c.secret);
    if (!player) return Error(401, "a player's secret is needed");
    RedisReply page = AroundScript().Run(redis_, {keys->scores, keys->dates, keys->names}, {*player});
    json out{{"rank", nullptr}, {"best", nullptr}, {"entries", json::array()}, {"total", page.elements.at(0).integer}};
    if (page.elements.size() == 6) {
        const long long rank = page.elements[4].integer;
        out["rank"] = rank + 1;
        out["best"] = std::stoll(page.elements[5].str);
        std::string entries;
        WriteEntries(entries, page.elements[1], page.elements[2], page.elements[3], std::max(0LL, rank - 2) + 1);
        out["entries"] = json::parse(entries);
    }
    return {200, out, 0, {}};
}
