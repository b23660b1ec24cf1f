// The game against the real score service (and a real redis-server behind it): the headless
// scene plays whole games, and the online board, its queue and its log lines follow what the
// service answers.
#include <sqlite3.h>
#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <fstream>

#include "app/ScriptedPlay.h"
#include "app/Services.h"
#include "platform/desktop/SqliteOnlineStore.h"
#include "platform/services/OnlineScoreClient.h"
#include "tests/Driver.h"
#include "tests/Player.h"
#include "tests/desktopservices/LocalHttpServer.h"
#include "tests/server/LeaderboardFixture.h"
#include "ui/UIManager.h"

namespace {

// The service behind a proxy that sits on every submission without a word until let go, and
// passes everything else on at once.
class HoldingProxy {
public:
    explicit HoldingProxy(int servicePort) : servicePort_(servicePort) {
        server_.Post("/v1/scores", [this](const httplib::Request& req, httplib::Response& res) {
            ++held;
            {
                std::unique_lock lock(mutex_);
                let_go_.wait(lock, [this] { return open_; });
            }
            Forward(req, res);
        });
        auto pass = [this](const httplib::Request& req, httplib::Response& res) { Forward(req, res); };
        server_.Get(".*", pass);
        server_.Post(".*", pass);
        server_.Put(".*", pass);
        port = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~HoldingProxy() {
        LetGo();
        server_.stop();
        thread_.join();
    }
    void LetGo() {
        {
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        let_go_.notify_all();
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port); }
    int port = -1;
    std::atomic<int> held{0};

private:
    void Forward(const httplib::Request& req, httplib::Response& res) {
        httplib::Client client("127.0.0.1", servicePort_);
        httplib::Headers headers;
        if (req.has_header("Authorization")) headers.emplace("Authorization", req.get_header_value("Authorization"));
        httplib::Result r = req.method == "GET"   ? client.Get(req.target, headers)
                            : req.method == "PUT" ? client.Put(req.target, headers, req.body, "application/json")
                                                  : client.Post(req.target, headers, req.body, "application/json");
        if (!r) {
            res.status = 502;
            return;
        }
        res.status = r->status;
        res.set_content(r->body, "application/json");
    }
    int servicePort_;
    httplib::Server server_;
    std::mutex mutex_;
    std::condition_variable let_go_;
    bool open_ = false;
    std::thread thread_;
};

class OnlineGameTest : public LeaderboardTest {
protected:
    void SetUp() override {
        LeaderboardTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        port = StartService();
    }
    void TearDown() override { session.reset(); }

    // A launch of the game with the service at `address` (default: the one started).
    void Launch(uint64_t seed = 5, std::string address = "") {
        session.reset();
        if (address.empty()) address = "http://127.0.0.1:" + std::to_string(port);
        StorePrefs(data.path, {{"Tutorial", 1}});
        SessionOptions o;
        o.dataDir = data.path;
        o.seed = seed;
        o.logToStderr = std::getenv("ONLINE_DEBUG") != nullptr;
        o.services = [address](Engine& e) { InstallDesktopServices(e, "", true, address); };
        session = std::make_unique<Session>(&backend, o);
        ASSERT_TRUE(session->error().empty()) << session->error();
        ASSERT_NE(client(), nullptr) << "no online board with a service's address";
        ASSERT_TRUE(Until([&] { return client()->loaded(); })) << "the store never loaded";
    }
    Engine& engine() { return session->engine(); }
    OnlineScoreClient* client() { return dynamic_cast<OnlineScoreClient*>(engine().services.onlineBoard.get()); }

    // Frames until `done` holds; the answers come from other threads and processes, so a loaded
    // machine may take a while. False when ten seconds passed without it.
    bool Until(const std::function<bool()>& done) {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    // Counts the frames that ran while a request was out, and the longest of them.
    void Frame() {
        const bool out = client() && client()->busy();
        auto start = std::chrono::steady_clock::now();
        engine().Frame(HeadlessBackend::kFrameTime);
        if (!out) return;
        longestFrame = std::max(longestFrame, std::chrono::steady_clock::now() - start);
        ++framesWhileBusy;
    }
    void Join(const std::string& name) {
        std::optional<std::string> error;
        engine().services.onlineBoard->Join(name, [&](const std::string& e) { error = e; });
        ASSERT_TRUE(Until([&] { return error.has_value(); })) << "no answer to joining";
        ASSERT_EQ(*error, "");
    }
    void StartGame() {
        UIManager::I()->PenalOn(DisplayPanel::GamePlayPanel);
        GamePlay::I()->CreateGameBoard();
        for (int i = 0; i < 40; ++i) Frame();
    }
    // Plays the game on screen to its end and through the game-over sequence.
    void PlayToEnd() {
        ::Player player{{engine()}};
        // The frames after each drop are this test's own, so that each is measured.
        for (int n = 0; n < 2000 && !GamePlay::I()->isGameOver && player.PlaceBest(0); ++n)
            for (int i = 0; i < 45; ++i) Frame();
        for (int i = 0; i < 5 * 60; ++i) Frame();
        ASSERT_TRUE(GamePlay::I()->isGameOver) << "the game never ended";
    }
    void Seconds(float s) {
        for (int i = 0; i < int(s * 60); ++i) Frame();
    }
    std::vector<std::string> Lines(const std::string& containing) {
        std::vector<std::string> out;
        engine().log.ReadNew([&](const Log::Entry& e) {
            if (e.text.find(containing) != std::string::npos) out.push_back(std::string(e.text));
        });
        return out;
    }
    bool Logged(const std::string& line) {
        bool seen = false;
        for (const Log::Entry& e : engine().log.entries()) seen = seen || e.text == line;
        return seen;
    }
    nlohmann::json Board() { return Send(port, "GET", "/v1/boards/all").body; }
    // The `online` part of scripted play's `leaderboard`.
    nlohmann::json ScriptedOnline() {
        std::ostringstream out, err;
        ScriptedPlay play(engine(), out, err);
        std::istringstream in("leaderboard\n");
        EXPECT_EQ(play.Run(in), 0) << err.str();
        return nlohmann::json::parse(out.str(), nullptr, false)["online"];
    }
    // Scripted play's commands on this run, as `tessaline --script` would run them; one JSON
    // value a line of what they printed.
    std::vector<nlohmann::json> Script(const std::string& commands) {
        std::ostringstream out, err;
        ScriptedPlay play(engine(), out, err);
        std::istringstream in(commands);
        EXPECT_EQ(play.Run(in), 0) << err.str();
        std::vector<nlohmann::json> lines;
        std::istringstream printed(out.str());
        for (std::string line; std::getline(printed, line);)
            lines.push_back(nlohmann::json::parse(line, nullptr, false));
        return lines;
    }
    // What the store keeps now, read as a later launch would (the game's own store writes on its
    // thread: a test waits for what it expects with Until).
    struct Stored {
        std::optional<OnlineCredentials> credentials;
        std::vector<QueuedSubmission> queue;
    };
    Stored StoredNow() {
        Stored kept;
        bool loaded = false;
        SqliteOnlineStore store(engine(), data.path + "/online.db");
        store.Load([&](std::optional<OnlineCredentials> c, std::vector<QueuedSubmission> q) {
            kept = {std::move(c), std::move(q)};
            loaded = true;
        });
        store.Flush();
        while (!loaded) Frame();
        return kept;
    }
    static long long Millis(std::chrono::system_clock::time_point t) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
    }

    // The credentials the store keeps, read as a later launch would, once the game's own store
    // (on its thread) has written them.
    std::optional<OnlineCredentials> Kept() {
        std::optional<OnlineCredentials> kept;
        Until([&] {
            bool loaded = false;
            SqliteOnlineStore store(engine(), data.path + "/online.db");
            store.Load([&](std::optional<OnlineCredentials> c, std::vector<QueuedSubmission>) {
                kept = std::move(c);
                loaded = true;
            });
            store.Flush();
            while (!loaded) Frame();
            return kept.has_value();
        });
        return kept;
    }

    int port = -1;
    TempDir data;
    HeadlessBackend backend;
    std::unique_ptr<Session> session;
    std::chrono::steady_clock::duration longestFrame{};
    long framesWhileBusy = 0;
};

TEST_F(OnlineGameTest, AJoinedPlayersGameIsOnTheBoardWithTheirNameAndRank) {
    Launch();
    EXPECT_FALSE(engine().services.onlineBoard->State().joined);
    Join("Ada Lovelace");
    ASSERT_TRUE(Until([&] { return client()->gameReady(); })) << "no seed came for the next game";
    StartGame();
    ASSERT_FALSE(GamePlay::I()->deal.game.empty()) << "the game is not played on the service's seed";
    PlayToEnd();
    ASSERT_TRUE(Until([&] { return Logged("ReportScore Success") && !client()->busy(); }));
    EXPECT_FALSE(Logged("ReportScore Not Success"));
    const long long score = UIManager::I()->score;
    ASSERT_GT(score, 0);
    nlohmann::json board = Board();
    ASSERT_EQ(board["total"], 1) << board;
    EXPECT_EQ(board["entries"][0]["name"], "Ada Lovelace");
    EXPECT_EQ(board["entries"][0]["score"], score);
    EXPECT_EQ(board["entries"][0]["rank"], 1);
    OnlineState state = engine().services.onlineBoard->State();
    EXPECT_TRUE(state.joined);
    EXPECT_EQ(state.name, "Ada Lovelace");
    EXPECT_EQ(state.queued, 0u);
    EXPECT_EQ(state.rank[size_t(BoardSpan::All)], 1);

    // The board as the overlay reads it: the player's row marked.
    std::optional<BoardPage> page;
    bool answered = false;
    engine().services.onlineBoard->Read(BoardSpan::Week, [&](std::optional<BoardPage> p) {
        page = std::move(p);
        answered = true;
    });
    ASSERT_TRUE(Until([&] { return answered; }));
    ASSERT_TRUE(page.has_value());
    ASSERT_EQ(page->entries.size(), 1u);
    EXPECT_TRUE(page->entries[0].mine);
    ASSERT_TRUE(page->me.has_value());
    EXPECT_EQ(page->me->score, score);
    EXPECT_EQ(engine().services.onlineBoard->State().rank[size_t(BoardSpan::Week)], 1);

    nlohmann::json online = ScriptedOnline();
    EXPECT_EQ(online["address"], "http://127.0.0.1:" + std::to_string(port));
    EXPECT_EQ(online["joined"], true);
    EXPECT_EQ(online["name"], "Ada Lovelace");
    EXPECT_EQ(online["rank"]["all"], 1);
    EXPECT_EQ(online["rank"]["week"], 1);
    EXPECT_EQ(online["queued"], 0);

    // The secret is the owner's alone, and never in the log.
    struct stat st {};
    ASSERT_EQ(stat((data.path + "/online.db").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::optional<OnlineCredentials> kept = Kept();
    ASSERT_TRUE(kept.has_value());
    ASSERT_GE(kept->secret.size(), 16u);
    EXPECT_EQ(kept->name, "Ada Lovelace");
    for (const Log::Entry& e : engine().log.entries())
        EXPECT_EQ(e.text.find(kept->secret), std::string::npos) << e.text;
}

TEST_F(OnlineGameTest, NothingLeavesTheMachineBeforeThePlayerJoins) {
    std::atomic<int> joins{0};
    LocalHttpServer listener([&](const std::string& line) {
        if (line.rfind("POST /v1/players ", 0) == 0) {
            ++joins;
            return LocalHttpServer::Reply("201 Created", R"({"player":"p1","secret":"s1"})");
        }
        return LocalHttpServer::Reply("503 Service Unavailable", R"({"error":"down"})");
    });
    Launch(5, "http://127.0.0.1:" + std::to_string(listener.port));
    StartGame();
    EXPECT_TRUE(GamePlay::I()->deal.game.empty()) << "a game before joining is played on a service's seed";
    PlayToEnd();
    // The local board still takes the report.
    EXPECT_TRUE(Until([&] { return Logged("ReportScore Success"); }));
    EXPECT_EQ(listener.requests, 0) << "requests went out before the player joined";
    EXPECT_EQ(engine().services.onlineBoard->State().queued, 0u);
    nlohmann::json online = ScriptedOnline();
    EXPECT_EQ(online["joined"], false);
    EXPECT_TRUE(online["name"].is_null());
    bool answered = false, none = false;
    engine().services.onlineBoard->Read(BoardSpan::All, [&](std::optional<BoardPage> page) {
        answered = true;
        none = !page;
    });
    EXPECT_FALSE(answered) << "an answer inside the call, not at a frame";
    EXPECT_TRUE(Until([&] { return answered; }));
    EXPECT_TRUE(none);
    EXPECT_EQ(listener.requests, 0) << "reading the board sent a request";
    Join("Grace Hopper");
    EXPECT_EQ(joins, 1);
    EXPECT_TRUE(Until([&] { return listener.requests >= 2 && !client()->busy(); }))
        << "no seed asked for after joining";
}

TEST_F(OnlineGameTest, ASubmissionCutOffByTheServiceIsSentAgainAtTheNextLaunchAndCountsOnce) {
    Launch();
    Join("Alan Turing");
    ASSERT_TRUE(Until([&] { return client()->gameReady(); }));
    StartGame();
    // The service stops answering before the game ends, and dies with the submission on its way.
    ::kill(services[0].pid, SIGSTOP);
    PlayToEnd();
    const long long score = UIManager::I()->score;
    ASSERT_TRUE(Until([&] { return client()->busy(); })) << "the submission never went out";
    services[0].Kill(SIGKILL);
    ASSERT_TRUE(Until([&] { return Logged("ReportScore Not Success") && !client()->busy(); }));
    EXPECT_EQ(engine().services.onlineBoard->State().queued, 1u);
    EXPECT_FALSE(engine().services.onlineBoard->State().reachable);
    EXPECT_TRUE(Lines("refused").empty()) << "a lost answer is no refusal";
    session.reset();
    // The first back-off passes, which a relaunch keeps to as well.
    std::this_thread::sleep_for(OnlineScoreClient::kFirstBackOff);

    // A new launch, the service back on its address: the queue goes out by itself.
    ASSERT_EQ(StartService({"--port", std::to_string(port)}), port);
    Launch(6);
    EXPECT_TRUE(engine().services.onlineBoard->State().joined) << "the credentials did not survive the restart";
    ASSERT_TRUE(Until([&] { return engine().services.onlineBoard->State().queued == 0 && !client()->busy(); }));
    nlohmann::json board = Board();
    ASSERT_EQ(board["total"], 1) << board;
    EXPECT_EQ(board["entries"][0]["name"], "Alan Turing");
    EXPECT_EQ(board["entries"][0]["score"], score);
    // Sent once more (an answer lost after the service counted it): counted once still.
    session.reset();
    Launch(7);
    EXPECT_EQ(engine().services.onlineBoard->State().queued, 0u) << "an accepted submission stayed in the queue";
    EXPECT_EQ(Board()["total"], 1);
}

TEST_F(OnlineGameTest, WithRedisGoneTheSubmissionWaitsInTheQueueAndNoFrameWaits) {
    Launch();
    Join("Edsger Dijkstra");
    ASSERT_TRUE(Until([&] { return client()->gameReady(); }));
    StartGame();
    redis.Kill(SIGKILL);
    longestFrame = {};
    framesWhileBusy = 0;
    PlayToEnd();
    const long long score = UIManager::I()->score;
    ASSERT_TRUE(Until([&] { return Logged("ReportScore Not Success") && !client()->busy(); }));
    EXPECT_EQ(engine().services.onlineBoard->State().queued, 1u);
    EXPECT_FALSE(engine().services.onlineBoard->State().reachable);
    EXPECT_TRUE(Lines("refused").empty()) << "a 503 ended the submission";
    // The frames went on while the request was out: none waited for it.
    EXPECT_GE(framesWhileBusy, 1);
    RecordProperty("longest_frame_us",
                   std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(longestFrame).count()));
    std::printf("longest of %ld frames while the request was out: %lld us\n", framesWhileBusy,
                (long long)std::chrono::duration_cast<std::chrono::microseconds>(longestFrame).count());

    // Redis is back; the next game sends what waited, once its back-off has passed.
    StartRedis();
    auto later = std::chrono::system_clock::now() + OnlineScoreClient::kMaxBackOff;
    client()->now = [later] { return later; };
    ASSERT_TRUE(driver::Tap(engine(), "GameOverPanel/Restart"));
    ASSERT_TRUE(Until([&] { return engine().services.onlineBoard->State().queued == 0 && !client()->busy(); }));
    nlohmann::json board = Board();
    ASSERT_EQ(board["total"], 1) << board;
    EXPECT_EQ(board["entries"][0]["score"], score);
    EXPECT_TRUE(engine().services.onlineBoard->State().reachable);
}

TEST_F(OnlineGameTest, ARefusedSubmissionEndsWithOneErrorLine) {
    Launch();
    Join("Barbara Liskov");
    ASSERT_TRUE(Until([&] { return client()->gameReady(); }));
    StartGame();
    // A token the service did not sign.
    std::string& token = GamePlay::I()->deal.game;
    token[token.size() / 2] = token[token.size() / 2] == 'A' ? 'B' : 'A';
    Lines("");  // what came before
    PlayToEnd();
    ASSERT_TRUE(Until([&] { return Logged("ReportScore Not Success") && !client()->busy(); }));
    EXPECT_EQ(Lines("the online board refused a score").size(), 1u);
    EXPECT_EQ(engine().services.onlineBoard->State().queued, 0u);
    EXPECT_TRUE(engine().services.onlineBoard->State().reachable);
    EXPECT_EQ(Board()["total"], 0);
    session.reset();
    Launch(6);
    EXPECT_EQ(engine().services.onlineBoard->State().queued, 0u) << "a refused submission was kept";
}

TEST_F(OnlineGameTest, ASubmissionToldToWaitIsNotSentBeforeItsRetryAfter) {
    std::atomic<int> scores{0};
    LocalHttpServer listener([&](const std::string& line) {
        if (line.rfind("POST /v1/players ", 0) == 0)
            return LocalHttpServer::Reply("201 Created", R"({"player":"p1","secret":"s1"})");
        if (line.rfind("POST /v1/games ", 0) == 0)
            return LocalHttpServer::Reply("201 Created", R"({"game":"t1","seed":42})");
        ++scores;
        return LocalHttpServer::Reply("429 Too Many Requests", R"({"error":"too many requests; try again later"})",
                                      "Retry-After: 100\r\n");
    });
    Launch(5, "http://127.0.0.1:" + std::to_string(listener.port));
    Join("Karen Jones");
    ASSERT_TRUE(Until([&] { return client()->gameReady(); }));
    auto start = std::chrono::system_clock::now();
    auto at = start;
    client()->now = [&at] { return at; };
    StartGame();
    PlayToEnd();
    ASSERT_TRUE(Until([&] { return scores == 1 && !client()->busy(); }));
    EXPECT_EQ(engine().services.onlineBoard->State().queued, 1u);
    EXPECT_TRUE(Lines("refused").empty()) << "a 429 ended the submission";
    // Past the first back-off, still inside the service's 100 seconds: the next game sends nothing.
    at = start + std::chrono::seconds(50);
    ASSERT_TRUE(driver::Tap(engine(), "GameOverPanel/Restart"));
    for (int i = 0; i < 120; ++i) Frame();
    ASSERT_TRUE(Until([&] { return !client()->busy(); }));
    EXPECT_EQ(scores, 1) << "sent again before the service's Retry-After";
    at = start + std::chrono::seconds(101);
    client()->SendQueued();
    EXPECT_TRUE(Until([&] { return scores == 2 && !client()->busy(); }));
}

TEST_F(OnlineGameTest, AGameSavedAndResumedInALaterLaunchIsCountedOnItsOwnSeed) {
    Launch();
    Join("Frances Allen");
    ASSERT_TRUE(Until([&] { return client()->gameReady(); }));
    StartGame();
    const DealRecord started = GamePlay::I()->deal;
    ASSERT_FALSE(started.game.empty());
    ::Player player{{engine()}};
    for (int m = 0; m < 4; ++m) ASSERT_TRUE(player.PlaceBest());
    engine().Dispatch(InputEvent::Paused(true));  // to the background, then closed
    std::ifstream saved(data.path + "/GameDeal.json");
    std::string text((std::istreambuf_iterator<char>(saved)), {});
    std::string why;
    std::optional<DealRecord> record = DealRecord::FromText(text, why);
    ASSERT_TRUE(record.has_value()) << why << ": " << text;
    EXPECT_EQ(record->game, started.game);
    session.reset();

    // The next launch has a seed of its own ready, but the game on the board is the one it resumes.
    Launch(9);
    ASSERT_TRUE(Until([&] { return client()->gameReady(); }));
    StartGame();
    EXPECT_EQ(GamePlay::I()->deal.game, started.game);
    EXPECT_EQ(GamePlay::I()->deal.seed, started.seed);
    EXPECT_TRUE(client()->gameReady()) << "the resumed game took the next game's seed";
    PlayToEnd();
    ASSERT_TRUE(Until([&] { return Logged("ReportScore Success") && !client()->busy(); }));
    nlohmann::json board = Board();
    ASSERT_EQ(board["total"], 1) << board;
    EXPECT_EQ(board["entries"][0]["score"], UIManager::I()->score);
}

TEST_F(OnlineGameTest, AResumedGameWhoseRecordDoesNotMatchStaysOnTheLocalBoard) {
    // Another game's record, with a token of its own, and a token that is no text.
    const std::string records[] = {R"({"seed":1,"moves":[],"game":"another game's token"})",
                                   R"({"seed":1,"moves":[],"game":7})"};
    for (const std::string& text : records) {
        SCOPED_TRACE(text);
        Launch();
        if (!engine().services.onlineBoard->State().joined) Join("John Backus");
        ASSERT_TRUE(Until([&] { return client()->gameReady(); }));
        StartGame();
        ::Player player{{engine()}};
        for (int m = 0; m < 2; ++m) ASSERT_TRUE(player.PlaceBest());
        engine().Dispatch(InputEvent::Paused(true));
        session.reset();
        std::ofstream(data.path + "/GameDeal.json", std::ios::trunc) << text;

        Launch(9);
        ASSERT_TRUE(Until([&] { return client()->gameReady(); }));
        StartGame();
        EXPECT_FALSE(GamePlay::I()->dealWhole);
        EXPECT_TRUE(GamePlay::I()->deal.game.empty());
        EXPECT_TRUE(client()->gameReady()) << "a game that cannot be counted took the service's seed";
        PlayToEnd();
        EXPECT_TRUE(Until([&] { return Logged("ReportScore Success") && !client()->busy(); }));
        EXPECT_EQ(Board()["total"], 0) << "a game not dealt whole from its seed was sent";
        EXPECT_EQ(engine().services.onlineBoard->State().queued, 0u);
        Seconds(3);
    }
}

TEST_F(OnlineGameTest, ASubmissionsBackOffHoldsAtTheNextLaunchToo) {
    Launch();
    Join("Grace Murray");
    ASSERT_TRUE(Until([&] { return client()->gameReady(); }));
    StartGame();
    redis.Kill(SIGKILL);
    // The test's own clock, moved on to each try's time: every failure doubles the wait.
    auto at = std::chrono::system_clock::now();
    client()->now = [&at] { return at; };
    PlayToEnd();
    const long long score = UIManager::I()->score;
    ASSERT_TRUE(Until([&] { return Logged("ReportScore Not Success") && !client()->busy(); }));
    constexpr int kTries = 8;
    for (int tried = 1; tried < kTries; ++tried) {
        at += OnlineScoreClient::kFirstBackOff * (1 << (tried - 1));
        client()->SendQueued();
        ASSERT_TRUE(Until([&] { return !client()->busy(); }));
    }
    const auto next = at + OnlineScoreClient::kFirstBackOff * (1 << (kTries - 1));  // 256 s after the last
    Stored kept;
    ASSERT_TRUE(Until([&] {
        kept = StoredNow();
        return kept.queue.size() == 1 && kept.queue[0].attempts == kTries;
    })) << "the tries were not kept";
    EXPECT_EQ(kept.queue[0].nextTry, Millis(next));
    session.reset();

    // The service is whole again (begun afresh, so that no old connection to the dead Redis
    // answers first), and the player relaunches at once, then starts a game: the submission
    // waits for its time all the same.
    StartRedis();
    services[0].Stop();
    ASSERT_EQ(StartService({"--port", std::to_string(port)}), port);
    Launch(6);
    EXPECT_EQ(Script("settle\n").at(0), (nlohmann::json{{"settled", true}}));
    Seconds(1);
    StartGame();
    ASSERT_TRUE(Until([&] { return !client()->busy(); }));
    EXPECT_EQ(engine().services.onlineBoard->State().queued, 1u);
    EXPECT_EQ(Board()["total"], 0) << "sent before its back-off had passed";

    // Its time comes.
    client()->now = [next] { return next + std::chrono::seconds(1); };
    client()->SendQueued();
    ASSERT_TRUE(Until([&] { return engine().services.onlineBoard->State().queued == 0 && !client()->busy(); }));
    nlohmann::json board = Board();
    ASSERT_EQ(board["total"], 1) << board;
    EXPECT_EQ(board["entries"][0]["score"], score);
}

TEST_F(OnlineGameTest, AStoreWrittenBeforeTheNextTryWasKeptStillLoadsAndSendsItsQueue) {
    Player player = LeaderboardTest::Join(port, "Old Timer");
    Played game = NewGame(port, player);
    {
        // The store as the game wrote it before: the queue's rows have no next try.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((data.path + "/online.db").c_str(), &db), SQLITE_OK);
        const std::string sql =
            "CREATE TABLE credentials (one INTEGER PRIMARY KEY CHECK (one = 1), player TEXT NOT NULL,"
            " secret TEXT NOT NULL, name TEXT NOT NULL);"
            "CREATE TABLE queue (id INTEGER PRIMARY KEY AUTOINCREMENT, body TEXT NOT NULL,"
            " attempts INTEGER NOT NULL DEFAULT 0);"
            "INSERT INTO credentials VALUES (1, '" +
            player.id + "', '" + player.secret +
            "', 'Old Timer');"
            "INSERT INTO queue (body, attempts) VALUES ('" +
            game.Body() + "', 3);";
        char* error = nullptr;
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
        sqlite3_close(db);
    }
    Launch();
    EXPECT_TRUE(Lines("online.db").empty()) << "the old store was taken for a damaged one";
    OnlineState state = engine().services.onlineBoard->State();
    EXPECT_TRUE(state.joined);
    EXPECT_EQ(state.name, "Old Timer");
    ASSERT_TRUE(Until([&] { return engine().services.onlineBoard->State().queued == 0 && !client()->busy(); }));
    nlohmann::json board = Board();
    ASSERT_EQ(board["total"], 1) << board;
    EXPECT_EQ(board["entries"][0]["name"], "Old Timer");
    EXPECT_EQ(board["entries"][0]["score"], game.score);
}

TEST_F(OnlineGameTest, APlayerTheServiceHasLostIsForgottenAndAskedToJoinAgain) {
    Launch();
    // Not now at first, and joined later from the board: asked again all the same, once lost.
    Script("tap HomePanel/Leaderboard\nframes 1\ntap JoinPrompt/NotNow\n");
    // This device's board comes from its database, on a thread of its own.
    ASSERT_TRUE(Until([&] {
        SceneObject* overlay = engine().Find("LeaderboardOverlay");
        SceneObject* join = overlay ? overlay->FindDescendant("JoinOnline") : nullptr;
        return join && join->ActiveInHierarchy();
    }));
    std::vector<nlohmann::json> said = Script(
        "tap LeaderboardOverlay/Card/JoinOnline\nframes 1\ntype Ada Byron\nframes 1\ntap JoinPrompt/Join\n"
        "settle\nleaderboard\nkey back\nframes 2\n");
    ASSERT_EQ(said.size(), 2u);
    EXPECT_EQ(said[0], (nlohmann::json{{"settled", true}}));
    ASSERT_EQ(said[1]["online"]["joined"], true) << said[1];
    EXPECT_EQ(said[1]["online"]["name"], "Ada Byron");
    ASSERT_TRUE(Until([&] { return client()->gameReady(); }));
    // A game of the player's kept back from before, its time not come yet.
    std::optional<OnlineCredentials> credentials = Kept();
    ASSERT_TRUE(credentials.has_value());
    Played earlier = NewGame(port, {credentials->player, credentials->secret});
    session.reset();
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((data.path + "/online.db").c_str(), &db), SQLITE_OK);
        const auto later = std::chrono::system_clock::now() + OnlineScoreClient::kMaxBackOff;
        const std::string sql = "INSERT INTO queue (body, attempts, nextTry) VALUES ('" + earlier.Body() + "', 4, " +
                                std::to_string(Millis(later)) + ");";
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    Launch(6);
    ASSERT_TRUE(Until([&] { return client()->gameReady(); }));
    ASSERT_EQ(engine().services.onlineBoard->State().queued, 1u);
    StartGame();
    ASSERT_FALSE(GamePlay::I()->deal.game.empty());
    ASSERT_TRUE(Until([&] { return client()->gameReady(); }));  // the next game's seed, while known

    // The service loses every player (its Redis wiped) before the game ends.
    RedisClient("unix:" + Socket(), 1000).Run({"FLUSHALL"});
    Lines("");  // what came before
    PlayToEnd();
    ASSERT_TRUE(Until([&] { return Logged("ReportScore Not Success") && !client()->busy(); }));
    std::vector<std::string> errors;
    for (const std::string& line : Lines("Leaderboard:")) errors.push_back(line);
    ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(errors);
    EXPECT_NE(errors[0].find("no longer knows the player Ada Byron"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("with 2 scores"), std::string::npos) << errors[0];
    EXPECT_EQ(errors[0].find(credentials->secret), std::string::npos) << "the secret in the log";
    OnlineState state = engine().services.onlineBoard->State();
    EXPECT_FALSE(state.joined);
    EXPECT_EQ(state.queued, 0u) << "games only the lost player could send were kept";
    EXPECT_FALSE(client()->gameReady()) << "a seed of the lost player's was kept";
    said = Script("settle\nleaderboard\n");
    ASSERT_EQ(said.size(), 2u);
    EXPECT_EQ(said[1]["online"]["joined"], false) << said[1];
    EXPECT_TRUE(said[1]["online"]["name"].is_null());
    EXPECT_EQ(said[1]["online"]["queued"], 0);
    Stored kept;
    EXPECT_TRUE(Until([&] {
        kept = StoredNow();
        return !kept.credentials && kept.queue.empty();
    })) << "the store still has "
        << (kept.credentials ? "the credentials" : "") << " and " << kept.queue.size() << " submissions";

    // The next launch asks again, and the player joins afresh.
    session.reset();
    Launch(7);
    EXPECT_FALSE(engine().services.onlineBoard->State().joined);
    said = Script(
        "tap HomePanel/Leaderboard\nframes 1\ninspect JoinPrompt\ntype Ada Again\nframes 1\n"
        "tap JoinPrompt/Join\nsettle\nleaderboard\n");
    ASSERT_EQ(said.size(), 3u);
    EXPECT_EQ(said[0]["active"], true) << "no join prompt for a player the service lost";
    EXPECT_EQ(said[2]["online"]["joined"], true) << said[2];
    EXPECT_EQ(said[2]["online"]["name"], "Ada Again");
}

TEST_F(OnlineGameTest, ASubmissionTheServiceSitsOnHoldsUpNeitherTheBoardNorTheNextSeed) {
    HoldingProxy proxy(port);
    Launch(5, proxy.Url());
    Join("Radia Perlman");
    ASSERT_TRUE(Until([&] { return client()->gameReady(); }));
    StartGame();
    PlayToEnd();
    ASSERT_TRUE(Until([&] { return proxy.held == 1; })) << "the submission never went out";

    // While the service sits on it, the next game takes its seed and asks for the one after,
    // and the player looks at the board: both answered long before the submission's time limit.
    const auto asked = std::chrono::steady_clock::now();
    ASSERT_TRUE(client()->TakeGame().has_value());
    std::optional<BoardPage> page;
    bool answered = false;
    engine().services.onlineBoard->Read(BoardSpan::All, [&](std::optional<BoardPage> p) {
        page = std::move(p);
        answered = true;
    });
    auto prompt = [&] {
        return std::chrono::steady_clock::now() - asked < std::chrono::seconds(5) &&
               !(answered && client()->gameReady());
    };
    while (prompt()) Frame();
    EXPECT_TRUE(answered) << "the board read waited behind the submission";
    EXPECT_TRUE(page.has_value());
    EXPECT_TRUE(client()->gameReady()) << "the seed request waited behind the submission";
    EXPECT_EQ(proxy.held, 1);
    EXPECT_TRUE(client()->busy());
    // A script's settle gives up at its time, and says so; the frames it ran meanwhile moved
    // neither of the game's clocks.
    const auto settling = std::chrono::steady_clock::now();
    const double time = engine().time, realtime = engine().realtime;
    EXPECT_EQ(Script("settle 0.3\n").at(0), (nlohmann::json{{"settled", false}}));
    EXPECT_GE(std::chrono::steady_clock::now() - settling, std::chrono::milliseconds(300));
    EXPECT_EQ(engine().time, time);
    EXPECT_EQ(engine().realtime, realtime);

    proxy.LetGo();
    ASSERT_TRUE(Until([&] { return Logged("ReportScore Success") && !client()->busy(); }));
    nlohmann::json board = Board();
    ASSERT_EQ(board["total"], 1) << board;
    EXPECT_EQ(board["entries"][0]["score"], UIManager::I()->score);
}

TEST_F(OnlineGameTest, ADamagedStoreIsSetAsideAndTheGamePlaysOn) {
    { std::ofstream(data.path + "/online.db") << std::string(4096, 'x'); }
    Launch();
    EXPECT_EQ(Lines("online.db is damaged").size(), 1u);
    EXPECT_FALSE(engine().services.onlineBoard->State().joined);
    bool aside = false;
    for (const auto& f : std::filesystem::directory_iterator(data.path))
        aside = aside || f.path().filename().string().rfind("online.db.damaged-", 0) == 0;
    EXPECT_TRUE(aside) << "the damaged file was not kept";
    // A new store takes the player.
    Join("Hedy Lamarr");
    std::optional<OnlineCredentials> kept = Kept();
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->name, "Hedy Lamarr");
    StartGame();
    PlayToEnd();
    EXPECT_TRUE(Until([&] { return Logged("ReportScore Success") && !client()->busy(); }));
}

}  // namespace

namespace {

// The command line and the shipped settings point the game at a service; an address that would
// carry the player's secret in the clear over the network is not used.
TEST(OnlineAddress, TheBinaryUsesTheServiceOnlyAtASafeAddress) {
    struct Case {
        std::string args;
        std::string settings;  // leaderboardUrl in settings.json, or none
        std::string address;   // the online board's, or empty: none
    } cases[] = {
        {"", "", ""},
        {"--leaderboard-url http://127.0.0.1:8420", "", "http://127.0.0.1:8420"},
        {"--leaderboard-url https://scores.example", "", "https://scores.example"},
        {"", "http://[::1]:9000/", "http://[::1]:9000/"},
        {"--leaderboard-url http://localhost:1", "https://from.settings", "http://localhost:1"},
        {"--leaderboard-url http://scores.example", "", ""},
        {"--leaderboard-url http://127.0.0.1.example.com", "", ""},
        {"--leaderboard-url ftp://127.0.0.1", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args + " / " + c.settings);
        TempDir dir, assets;
        // The shipped files, but for the settings.
        for (const auto& f : std::filesystem::directory_iterator(TESSALINE_ASSET_DIR))
            if (f.path().filename() != "settings.json")
                std::filesystem::create_symlink(f.path(), std::filesystem::path(assets.path) / f.path().filename());
        std::ofstream(assets.path + "/settings.json")
            << nlohmann::json{{"leaderboardUrl", c.settings}, {"leaderboardId", "b"}}.dump();
        driver::Run run = driver::RunBinary("--headless --data-dir " + dir.path + " " + c.args, "leaderboard\nlog\n",
                                            "TESSALINE_ASSETS=" + assets.path);
        ASSERT_EQ(run.code, 0) << run.err;
        std::vector<nlohmann::json> out = run.Json();
        ASSERT_GE(out.size(), 2u) << run.out;
        const nlohmann::json& online = out[0]["online"];
        if (c.address.empty()) {
            EXPECT_TRUE(online.is_null()) << online;
        } else {
            ASSERT_TRUE(online.is_object()) << out[0];
            EXPECT_EQ(online["address"], c.address);
            EXPECT_EQ(online["joined"], false);
        }
        const bool refused = c.address.empty() && !(c.args + c.settings).empty();
        EXPECT_EQ(out[1].dump().find("the local board only") != std::string::npos, refused) << out[1];
    }
}

}  // namespace
