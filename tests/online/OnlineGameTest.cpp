// The game against the real score service (and a real redis-server behind it): the headless
// scene plays whole games, and the online board, its queue and its log lines follow what the
// service answers.
#include <sys/stat.h>

#include <chrono>
#include <fstream>

#include "app/Services.h"
#include "platform/OnlineScoreClient.h"
#include "tests/Driver.h"
#include "tests/Player.h"
#include "tests/desktopservices/LocalHttpServer.h"
#include "tests/server/LeaderboardFixture.h"
#include "ui/UIManager.h"

namespace {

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
    OnlineScoreClient* client() { return dynamic_cast<OnlineScoreClient*>(engine().onlineBoard.get()); }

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
    void Frame() {
        auto start = std::chrono::steady_clock::now();
        engine().Frame(HeadlessBackend::kFrameTime);
        longestFrame = std::max(longestFrame, std::chrono::steady_clock::now() - start);
        if (client() && client()->busy()) ++framesWhileBusy;
    }
    void Join(const std::string& name) {
        std::optional<std::string> error;
        engine().onlineBoard->Join(name, [&](const std::string& e) { error = e; });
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
        for (int n = 0; n < 2000 && !GamePlay::I()->isGameOver && player.PlaceBest(); ++n) {
        }
        for (int i = 0; i < 5 * 60; ++i) Frame();
        ASSERT_TRUE(GamePlay::I()->isGameOver) << "the game never ended";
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

    int port = -1;
    TempDir data;
    HeadlessBackend backend;
    std::unique_ptr<Session> session;
    std::chrono::steady_clock::duration longestFrame{};
    long framesWhileBusy = 0;
};

TEST_F(OnlineGameTest, AJoinedPlayersGameIsOnTheBoardWithTheirNameAndRank) {
    Launch();
    EXPECT_FALSE(engine().onlineBoard->State().joined);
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
    OnlineState state = engine().onlineBoard->State();
    EXPECT_TRUE(state.joined);
    EXPECT_EQ(state.name, "Ada Lovelace");
    EXPECT_EQ(state.queued, 0u);
    EXPECT_EQ(state.rank[size_t(BoardSpan::All)], 1);

    // The board as the overlay reads it: the player's row marked.
    std::optional<BoardPage> page;
    bool answered = false;
    engine().onlineBoard->Read(BoardSpan::Week, [&](std::optional<BoardPage> p) {
        page = std::move(p);
        answered = true;
    });
    ASSERT_TRUE(Until([&] { return answered; }));
    ASSERT_TRUE(page.has_value());
    ASSERT_EQ(page->entries.size(), 1u);
    EXPECT_TRUE(page->entries[0].mine);
    ASSERT_TRUE(page->me.has_value());
    EXPECT_EQ(page->me->score, score);
    EXPECT_EQ(engine().onlineBoard->State().rank[size_t(BoardSpan::Week)], 1);

    // The secret is the owner's alone, and never in the log.
    struct stat st {};
    ASSERT_EQ(stat((data.path + "/online.db").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    for (const Log::Entry& e : engine().log.entries()) EXPECT_EQ(e.text.find("secret"), std::string::npos) << e.text;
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
    EXPECT_EQ(engine().onlineBoard->State().queued, 0u);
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
    EXPECT_EQ(engine().onlineBoard->State().queued, 1u);
    EXPECT_FALSE(engine().onlineBoard->State().reachable);
    EXPECT_TRUE(Lines("refused").empty()) << "a lost answer is no refusal";
    session.reset();

    // A new launch, the service back on its address: the queue goes out by itself.
    ASSERT_EQ(StartService({"--port", std::to_string(port)}), port);
    Launch(6);
    EXPECT_TRUE(engine().onlineBoard->State().joined) << "the credentials did not survive the restart";
    ASSERT_TRUE(Until([&] { return engine().onlineBoard->State().queued == 0 && !client()->busy(); }));
    nlohmann::json board = Board();
    ASSERT_EQ(board["total"], 1) << board;
    EXPECT_EQ(board["entries"][0]["name"], "Alan Turing");
    EXPECT_EQ(board["entries"][0]["score"], score);
    // Sent once more (an answer lost after the service counted it): counted once still.
    session.reset();
    Launch(7);
    EXPECT_EQ(engine().onlineBoard->State().queued, 0u) << "an accepted submission stayed in the queue";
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
    EXPECT_EQ(engine().onlineBoard->State().queued, 1u);
    EXPECT_FALSE(engine().onlineBoard->State().reachable);
    EXPECT_TRUE(Lines("refused").empty()) << "a 503 ended the submission";
    // The frames went on while the request was out: none waited for it.
    EXPECT_GE(framesWhileBusy, 1);
    RecordProperty("longest_frame_us",
                   std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(longestFrame).count()));
    std::printf("longest frame while the service answered 503: %lld us\n",
                (long long)std::chrono::duration_cast<std::chrono::microseconds>(longestFrame).count());

    // Redis is back; the next game sends what waited, once its back-off has passed.
    StartRedis();
    auto later = std::chrono::steady_clock::now() + OnlineScoreClient::kMaxBackOff;
    client()->now = [later] { return later; };
    ASSERT_TRUE(driver::Tap(engine(), "GameOverPanel/Restart"));
    ASSERT_TRUE(Until([&] { return engine().onlineBoard->State().queued == 0 && !client()->busy(); }));
    nlohmann::json board = Board();
    ASSERT_EQ(board["total"], 1) << board;
    EXPECT_EQ(board["entries"][0]["score"], score);
    EXPECT_TRUE(engine().onlineBoard->State().reachable);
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
    EXPECT_EQ(engine().onlineBoard->State().queued, 0u);
    EXPECT_TRUE(engine().onlineBoard->State().reachable);
    EXPECT_EQ(Board()["total"], 0);
    session.reset();
    Launch(6);
    EXPECT_EQ(engine().onlineBoard->State().queued, 0u) << "a refused submission was kept";
}

}  // namespace
