// The score service as players and cheats meet it: the real tessaline-leaderboard in front of a
// real redis-server, each started here on a free port and a socket of their own.
#include <future>
#include <map>
#include <set>

#include "tests/server/LeaderboardFixture.h"

namespace {

using nlohmann::json;

// Every board as a reader sees it.
std::string Boards(int port) {
    std::string all;
    for (const char* b : {"all", "day", "week"})
        all += LeaderboardTest::Send(port, "GET", std::string("/v1/boards/") + b).body.dump();
    return all;
}

TEST_F(LeaderboardTest, AnHonestGameIsAcceptedOnceAndListedOnEveryBoard) {
    const int port = StartService();
    Player ada = Join(port, "Ada");
    // The weakest of a few games, so that another player's better one below is a matter of a few
    // tries, not of luck (scores of random seeds spread widely).
    Played game = NewGame(port, ada);
    for (int i = 0; i < 4; ++i)
        if (Played other = NewGame(port, ada); other.score < game.score) game = other;
    ASSERT_GT(game.moves.size(), 5u);
    Reply first = Send(port, "POST", "/v1/scores", game.Body(), ada.secret);
    ASSERT_EQ(first.status, 200) << first.body;
    EXPECT_EQ(first.body, (json{{"accepted", true}, {"best", game.score}, {"rank", 1}}));
    for (const char* board : {"all", "day", "week"}) {
        Reply b = Send(port, "GET", std::string("/v1/boards/") + board);
        ASSERT_EQ(b.status, 200);
        ASSERT_EQ(b.body["total"], 1) << board;
        EXPECT_EQ(b.body["entries"][0]["name"], "Ada");
        EXPECT_EQ(b.body["entries"][0]["score"], game.score);
        EXPECT_EQ(b.body["entries"][0]["rank"], 1);
        EXPECT_EQ(b.body["entries"][0]["date"].get<std::string>().size(), 10u);
    }
    // A second, better game of another player goes above; the first player's own view shows both.
    Player bob = Join(port, "Bob");
    Played better = NewGame(port, bob);
    for (int skip = 1; better.score <= game.score && skip < 20; ++skip) better = NewGame(port, bob, skip);
    ASSERT_GT(better.score, game.score);
    ASSERT_EQ(Send(port, "POST", "/v1/scores", better.Body(), bob.secret).body["rank"], 1);
    Reply me = Send(port, "GET", "/v1/boards/all/me", "", ada.secret);
    ASSERT_EQ(me.status, 200);
    EXPECT_EQ(me.body["best"], game.score);
    EXPECT_EQ(me.body["total"], 2);
    EXPECT_EQ(me.body["entries"].size(), 2u);
    const int adaRank = 2;
    EXPECT_EQ(me.body["rank"], adaRank);
    // Renamed, the player's row shows the new name.
    ASSERT_EQ(Send(port, "PUT", "/v1/players/me", json{{"name", "Ada Lovelace"}}.dump(), ada.secret).status, 200);
    EXPECT_EQ(Send(port, "GET", "/v1/boards/all").body["entries"][adaRank - 1]["name"], "Ada Lovelace");
    // Sent again, the same game answers as the first time (rank 1, though it is second now) and
    // counts nothing twice.
    Reply again = Send(port, "POST", "/v1/scores", game.Body(), ada.secret);
    EXPECT_EQ(again.status, 200);
    EXPECT_EQ(again.body, first.body);
    EXPECT_EQ(Send(port, "GET", "/v1/boards/all").body["total"], 2);

    // Neither the secret nor the token key is kept or written anywhere in the clear: not in any
    // key or value of Redis, not in the service's output.
    RedisClient r("unix:" + Socket());
    RedisReply keys = r.Run({"KEYS", "*"});
    ASSERT_GT(keys.elements.size(), 5u);
    for (const RedisReply& k : keys.elements) {
        const std::string type = r.Run({"TYPE", k.str}).str;
        std::string all = k.str;
        if (type == "string") all += r.Run({"GET", k.str}).str;
        if (type == "hash")
            for (const RedisReply& e : r.Run({"HGETALL", k.str}).elements) all += e.str;
        if (type == "zset")
            for (const RedisReply& e : r.Run({"ZRANGE", k.str, "0", "-1"}).elements) all += e.str;
        EXPECT_EQ(all.find(ada.secret), std::string::npos) << k.str;
        EXPECT_EQ(all.find(kKey), std::string::npos) << k.str;
    }
    std::ifstream log(dir.path + "/service0.log");
    const std::string output((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(output.find("listening on"), std::string::npos);
    EXPECT_EQ(output.find(ada.secret), std::string::npos);
    EXPECT_EQ(output.find(kKey), std::string::npos);
}

// A page of the board is written out without the JSON library's tree: every name a player may
// choose comes back as they wrote it, and the page reads as the library would have written it.
TEST_F(LeaderboardTest, APageOfTheBoardIsTheJsonOfItsNamesWhateverTheyHoldWithinTheRules) {
    const int port = StartService();
    const std::vector<std::string> names = {"Ada \"Q\" Byron", "back\\slash", "Zoë 日本", "\xf0\x9f\x8e\xb2 dice",
                                            "{[,:]}"};
    for (size_t i = 0; i < names.size(); ++i) {
        Player p = Join(port, names[i]);
        ASSERT_FALSE(p.secret.empty()) << names[i];
        Played game = NewGame(port, p, int(i));
        ASSERT_EQ(Send(port, "POST", "/v1/scores", game.Body(), p.secret).status, 200) << names[i];
    }
    for (const char* query : {"/v1/boards/all", "/v1/boards/week?start=1&count=3", "/v1/boards/day?start=9"}) {
        httplib::Client client("127.0.0.1", port);
        auto r = client.Get(query);
        ASSERT_TRUE(r) << query;
        ASSERT_EQ(r->status, 200) << query;
        const json page = json::parse(r->body, nullptr, false);
        ASSERT_FALSE(page.is_discarded()) << query << ": " << r->body;
        EXPECT_EQ(r->body, page.dump()) << query;
        EXPECT_EQ(page["total"], names.size()) << query;
        long long rank = std::string(query).find("start=1") != std::string::npos ? 2 : 1, last = LLONG_MAX;
        for (const json& e : page["entries"]) {
            EXPECT_NE(std::find(names.begin(), names.end(), e["name"].get<std::string>()), names.end()) << e;
            EXPECT_EQ(e["rank"], rank++) << query;
            EXPECT_LE(e["score"].get<long long>(), last) << query;
            last = e["score"];
            EXPECT_EQ(e["date"].get<std::string>().size(), 10u) << query;
        }
        EXPECT_EQ(page["entries"].size(), std::string(query).find("start=9") != std::string::npos   ? 0u
                                          : std::string(query).find("count=3") != std::string::npos ? 3u
                                                                                                    : names.size())
            << query;
    }
}

// Every row of a page is one player's: the name and the date beside a score are that player's own,
// on a board larger than a page (so also larger than Redis keeps packed), whole and in slices.
TEST_F(LeaderboardTest, EveryRowOfAPageIsOnePlayersNameScoreAndDate) {
    const int port = StartService({"--signup-rate", "1000", "--player-rate", "1000", "--address-rate", "1000"});
    auto today = [] {
        const std::time_t t = std::time(nullptr);
        char text[16];
        std::strftime(text, sizeof text, "%Y-%m-%d", std::gmtime(&t));
        return std::string(text);
    };
    const std::string firstDay = today();
    std::map<std::string, int> bestOf;
    const int players = 120;
    for (int i = 0; i < players; ++i) {
        const std::string name = "Player " + std::to_string(i);
        Player p = Join(port, name);
        Played game = NewGame(port, p, i % 7);
        ASSERT_EQ(Send(port, "POST", "/v1/scores", game.Body(), p.secret).status, 200) << name;
        bestOf[name] = game.score;
    }
    const std::set<std::string> days = {firstDay, today()};  // the test may run over midnight (UTC)
    json whole = json::array();
    for (const char* page : {"/v1/boards/all?count=100", "/v1/boards/all?start=100&count=100"}) {
        Reply r = Send(port, "GET", page);
        ASSERT_EQ(r.status, 200) << page;
        EXPECT_EQ(r.body["total"], players) << page;
        for (const json& e : r.body["entries"]) whole.push_back(e);
    }
    ASSERT_EQ(whole.size(), size_t(players));
    std::set<std::string> seen;
    for (size_t i = 0; i < whole.size(); ++i) {
        const json& e = whole[i];
        const std::string name = e["name"];
        ASSERT_TRUE(bestOf.count(name)) << e;
        EXPECT_TRUE(seen.insert(name).second) << e;
        EXPECT_EQ(e["score"], bestOf[name]) << e;
        EXPECT_EQ(e["rank"], i + 1) << e;
        EXPECT_TRUE(days.count(e["date"])) << e;
        if (i) {
            EXPECT_LE(e["score"].get<int>(), whole[i - 1]["score"].get<int>()) << e;
        }
    }
    // A slice of any board with the same players is the same rows.
    const json slice(whole.begin() + 37, whole.begin() + 48);
    for (const char* board : {"all", "day", "week"}) {
        Reply r = Send(port, "GET", std::string("/v1/boards/") + board + "?start=37&count=11");
        EXPECT_EQ(r.body["entries"], slice) << board;
    }
}

TEST_F(LeaderboardTest, ForgedAndReplayedInputIsRefusedWithItsReasonAndNoBoardChanges) {
    const int port = StartService();
    Player ada = Join(port, "Ada"), eve = Join(port, "Eve");
    Played game = NewGame(port, ada);
    Played other = NewGame(port, ada);
    ASSERT_EQ(Send(port, "POST", "/v1/scores", other.Body(), ada.secret).status, 200);  // a board to keep

    // A move that lands on a filled cell: the second piece on the first one's cells.
    Replay probe(game.seed);
    probe.Place(game.moves[0][0], game.moves[0][1], game.moves[0][2]);
    json onTop = game.moves;
    for (int slot = 0, found = 0; slot < 3 && !found; ++slot)
        for (int cell = 0; cell < 64 && !found; ++cell)
            if (probe.queue()[size_t(slot)] && cell / 8 + probe.queue()[size_t(slot)]->shape().height <= 8 &&
                cell % 8 + probe.queue()[size_t(slot)]->shape().width <= 8 &&
                !Rules::FitsAt(probe.board(), probe.queue()[size_t(slot)]->shape(), cell / 8, cell % 8))
                onTop[1] = {slot, cell / 8, cell % 8}, found = 1;
    json afterEnd = game.moves;
    afterEnd.push_back({0, 0, 0});
    Played foreign = PlayOut(game.seed + 1);
    GameToken key(kKey);
    auto claimsOf = [&](const std::string& token) { return *key.Verify(token); };
    GameToken::Claims expired = claimsOf(game.token);
    expired.expires = std::time(nullptr) - 1;
    std::string badSignature = game.token;
    badSignature.back() = badSignature.back() == 'A' ? 'B' : 'A';
    auto body = [&](const std::string& token, const json& moves, int score) {
        return json{{"game", token}, {"moves", moves}, {"score", score}}.dump();
    };
    json tooMany = json::array();
    for (int i = 0; i < 10001; ++i) tooMany.push_back({0, 0, 0});

    struct Case {
        const char* what;
        std::string method, path, body, secret;
        int status;
        std::string reason;
    };
    const std::string tenMiB(10 << 20, ' ');
    const Case cases[] = {
        {"a score one higher than the moves make", "POST", "/v1/scores", game.Body(game.score + 1), ada.secret, 422,
         "the moves do not make this score"},
        {"a move that does not fit", "POST", "/v1/scores", body(game.token, onTop, game.score), ada.secret, 422,
         "move 2 does not fit"},
        {"a move after the end", "POST", "/v1/scores", body(game.token, afterEnd, game.score), ada.secret, 422,
         "move " + std::to_string(afterEnd.size()) + " comes after the end of the game"},
        {"the moves stop before the end", "POST", "/v1/scores",
         body(game.token, json(std::vector<json>(game.moves.begin(), game.moves.end() - 1)), game.score), ada.secret,
         422, "the game is not over"},
        {"moves for another seed", "POST", "/v1/scores", body(game.token, foreign.moves, foreign.score), ada.secret,
         422, ""},
        {"a token with a wrong signature", "POST", "/v1/scores", body(badSignature, game.moves, game.score), ada.secret,
         403, "the game token is not valid"},
        {"a token past its expiry", "POST", "/v1/scores", body(key.Sign(expired), game.moves, game.score), ada.secret,
         403, "the game token has expired"},
        {"another player's game", "POST", "/v1/scores", game.Body(), eve.secret, 403,
         "the game belongs to another player"},
        {"no secret", "POST", "/v1/scores", game.Body(), "", 401, "a player's secret is needed"},
        {"a secret nobody has", "POST", "/v1/scores", game.Body(), "not-a-secret", 401, "a player's secret is needed"},
        {"10,001 moves", "POST", "/v1/scores", body(game.token, tooMany, game.score), ada.secret, 413,
         "the body is larger than 64 KiB"},
        {"a body of 10 MiB", "POST", "/v1/scores", tenMiB, ada.secret, 413, "the body is larger than 64 KiB"},
        {"a body that is not JSON", "POST", "/v1/scores", "{\"game\":", ada.secret, 400, ""},
        {"a move that is not three numbers", "POST", "/v1/scores", body(game.token, json{{0, "a", 1}}, 0), ada.secret,
         422, "move 1 is not [slot, row, column]"},
        {"a name with control characters", "POST", "/v1/players", json{{"name", "Ev\x07il"}}.dump(), "", 400,
         "the name has a control or formatting character"},
        {"a name with a right-to-left override", "POST", "/v1/players", json{{"name", "Ev\u202eil"}}.dump(), "", 400,
         "the name has a control or formatting character"},
        {"a name of 200 characters", "POST", "/v1/players", json{{"name", std::string(200, 'a')}}.dump(), "", 400,
         "the name must have 3 to 16 characters"},
        {"a name of two characters", "POST", "/v1/players", json{{"name", "Al"}}.dump(), "", 400,
         "the name must have 3 to 16 characters"},
        {"a name ending in a space", "POST", "/v1/players", json{{"name", "Ada "}}.dump(), "", 400,
         "the name starts or ends with a space"},
        {"a rename to a control character", "PUT", "/v1/players/me", json{{"name", "Ada\n"}}.dump(), ada.secret, 400,
         "the name has a control or formatting character"},
        {"a page of 101", "GET", "/v1/boards/all?count=101", "", "", 400, "count must be from 1 to 100"},
        {"a board that is not there", "GET", "/v1/boards/year", "", "", 404, "no such board"},
    };
    const std::string before = Boards(port);
    for (const Case& c : cases) {
        Reply r = Send(port, c.method, c.path, c.body, c.secret);
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.body;
        ASSERT_TRUE(r.body.is_object() && r.body["error"].is_string()) << c.what << ": " << r.body;
        if (!c.reason.empty()) {
            EXPECT_EQ(r.body["error"], c.reason) << c.what;
        }
        EXPECT_EQ(r.body.size(), 1u) << c.what;
        EXPECT_EQ(Boards(port), before) << c.what;
    }
    // Refusals use nothing up: the honest submission of the same game still counts.
    EXPECT_EQ(Send(port, "POST", "/v1/scores", game.Body(), ada.secret).status, 200);
}

TEST_F(LeaderboardTest, NewGamesPastTheLimitWaitWithRetryAfter) {
    const int port = StartService({"--player-rate", "3"});
    Player ada = Join(port, "Ada");
    for (int i = 0; i < 3; ++i) ASSERT_EQ(Send(port, "POST", "/v1/games", "", ada.secret).status, 201);
    Reply r = Send(port, "POST", "/v1/games", "", ada.secret);
    EXPECT_EQ(r.status, 429);
    EXPECT_EQ(r.body["error"], "too many requests; try again later");
    ASSERT_FALSE(r.retryAfter.empty());
    EXPECT_GE(std::stoi(r.retryAfter), 1);
    EXPECT_LE(std::stoi(r.retryAfter), 60);
    // Another player is not held up by the first one's games.
    Player bob = Join(port, "Bob");
    EXPECT_EQ(Send(port, "POST", "/v1/games", "", bob.secret).status, 201);
}

// Behind a reverse proxy, the limits per address count the caller the proxy names; without the
// option, a caller's own X-Forwarded-For buys no new address.
TEST_F(LeaderboardTest, LimitsPerAddressCountTheCallerAProxyNames) {
    const int ports[2] = {StartService({"--signup-rate", "1", "--behind-proxy"}), StartService({"--signup-rate", "1"})};
    auto join = [](int port, const char* from) {
        httplib::Client client("127.0.0.1", port);
        auto r = client.Post("/v1/players", {{"X-Forwarded-For", from}}, json{{"name", "Someone"}}.dump(),
                             "application/json");
        return r ? r->status : 0;
    };
    EXPECT_EQ(join(ports[0], "192.0.2.1"), 201);
    EXPECT_EQ(join(ports[0], "192.0.2.1"), 429);
    EXPECT_EQ(join(ports[0], "198.51.100.7, 192.0.2.2"), 201);
    EXPECT_EQ(join(ports[1], "192.0.2.3"), 201);
    EXPECT_EQ(join(ports[1], "192.0.2.4"), 429);
}

TEST_F(LeaderboardTest, OnlyConfiguredOriginsGetCorsHeaders) {
    const int port = StartService();
    httplib::Client client("127.0.0.1", port);
    auto preflight =
        client.Options("/v1/scores", {{"Origin", "http://game.test"}, {"Access-Control-Request-Method", "POST"}});
    ASSERT_TRUE(preflight);
    EXPECT_EQ(preflight->status, 204);
    EXPECT_EQ(preflight->get_header_value("Access-Control-Allow-Origin"), "http://game.test");
    EXPECT_NE(preflight->get_header_value("Access-Control-Allow-Headers").find("Authorization"), std::string::npos);
    // A page reads a refusal's status and a 429's Retry-After only when they are exposed to it.
    auto refused = client.Post("/v1/games", {{"Origin", "http://game.test"}}, "", "application/json");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 401);
    EXPECT_EQ(refused->get_header_value("Access-Control-Allow-Origin"), "http://game.test");
    EXPECT_NE(refused->get_header_value("Access-Control-Expose-Headers").find("Retry-After"), std::string::npos);
    auto stranger = client.Get("/v1/boards/all", {{"Origin", "http://elsewhere.test"}});
    ASSERT_TRUE(stranger);
    EXPECT_EQ(stranger->status, 200);
    EXPECT_FALSE(stranger->has_header("Access-Control-Allow-Origin"));
}

TEST_F(LeaderboardTest, AScoreAcceptedJustBeforeRedisIsKilledIsThereAfterItsRestart) {
    const int port = StartService();
    Player ada = Join(port, "Ada");
    Played game = NewGame(port, ada);
    ASSERT_EQ(Send(port, "POST", "/v1/scores", game.Body(), ada.secret).status, 200);
    redis.Kill(SIGKILL);
    StartRedis();
    Reply board = Send(port, "GET", "/v1/boards/all");
    ASSERT_EQ(board.status, 200) << board.body;
    ASSERT_EQ(board.body["total"], 1);
    EXPECT_EQ(board.body["entries"][0]["score"], game.score);
    EXPECT_EQ(board.body["entries"][0]["name"], "Ada");
    // The used game survived too: sent again, it still counts once.
    EXPECT_EQ(Send(port, "POST", "/v1/scores", game.Body(), ada.secret).body["rank"], 1);
}

// One worker thread, so that every request after the restart meets the connection it kept
// from before: Redis coming back costs no request a 503.
TEST_F(LeaderboardTest, TheFirstRequestsAfterARedisRestartAreAnsweredOnANewConnection) {
    const int port = StartService({"--threads", "1"});
    Player ada = Join(port, "Ada");
    Played game = NewGame(port, ada);
    ASSERT_EQ(Send(port, "GET", "/v1/boards/all").status, 200);
    redis.Kill(SIGKILL);
    StartRedis();
    Reply board = Send(port, "GET", "/v1/boards/all");
    EXPECT_EQ(board.status, 200) << board.body;
    redis.Kill(SIGKILL);
    StartRedis();
    Reply sent = Send(port, "POST", "/v1/scores", game.Body(), ada.secret);
    EXPECT_EQ(sent.status, 200) << sent.body;
    EXPECT_EQ(sent.body["rank"], 1);
}

TEST_F(LeaderboardTest, WithRedisUnreachableTheServiceAnswers503) {
    const int port = StartService();
    Player ada = Join(port, "Ada");
    Played game = NewGame(port, ada);
    redis.Kill(SIGKILL);
    for (auto [method, path, body] :
         {std::tuple{"POST", "/v1/scores", game.Body()}, std::tuple{"POST", "/v1/games", std::string()},
          std::tuple{"GET", "/v1/boards/all", std::string()}}) {
        Reply r = Send(port, method, path, body, ada.secret);
        EXPECT_EQ(r.status, 503) << path;
        EXPECT_EQ(r.body, (json{{"error", "the leaderboard is unavailable; try again later"}})) << path;
        EXPECT_FALSE(r.retryAfter.empty()) << path;
    }
    // Back again, the same submission goes through.
    StartRedis();
    EXPECT_EQ(Send(port, "POST", "/v1/scores", game.Body(), ada.secret).status, 200);
}

TEST_F(LeaderboardTest, TwoServiceProcessesOnOneRedisCountEveryScoreOnce) {
    const int ports[2] = {StartService(), StartService()};
    struct Sent {
        Player player;
        Played game;
    };
    std::vector<Sent> sent;
    for (int p = 0; p < 4; ++p) {
        Player player = Join(ports[p % 2], "Player " + std::to_string(p));
        for (int g = 0; g < 4; ++g) sent.push_back({player, NewGame(ports[g % 2], player, g * 3)});
    }
    // Every game goes to both processes at once; one of each pair counts.
    std::vector<std::future<std::pair<Reply, Reply>>> answers;
    for (const Sent& s : sent)
        answers.push_back(std::async(std::launch::async, [&] {
            auto a = std::async(std::launch::async,
                                [&] { return Send(ports[0], "POST", "/v1/scores", s.game.Body(), s.player.secret); });
            Reply b = Send(ports[1], "POST", "/v1/scores", s.game.Body(), s.player.secret);
            return std::pair{a.get(), b};
        }));
    std::map<std::string, int> best;
    for (size_t i = 0; i < sent.size(); ++i) {
        auto [a, b] = answers[i].get();
        // A submission is one step in Redis: the twin, however close behind, gets the first one's
        // answer, never a request to try again.
        ASSERT_EQ(a.status, 200) << a.body;
        ASSERT_EQ(b.status, 200) << b.body;
        EXPECT_EQ(a.body, b.body);
        best[sent[i].player.id] = std::max(best[sent[i].player.id], sent[i].game.score);
    }
    for (int port : ports) {
        Reply board = Send(port, "GET", "/v1/boards/all");
        ASSERT_EQ(board.body["total"], 4);
        std::set<std::string> names;
        for (const json& e : board.body["entries"]) names.insert(e["name"]);
        EXPECT_EQ(names.size(), 4u);
    }
    for (const Sent& s : sent) {
        Reply me = Send(ports[1], "GET", "/v1/boards/week/me", "", s.player.secret);
        EXPECT_EQ(me.body["best"], best[s.player.id]);
    }
}

}  // namespace
