/*
 * Runs the score service and its Redis as real child processes, so that each test speaks HTTP to a
 * live server. SetUp writes the key file and starts Redis; a test then calls StartService, as
 * often as it needs, and passes the returned port to Send, Join and NewGame. NewGame fetches a
 * seed and a token and plays the game locally, leaving the test to submit Body(). All processes
 * share one temporary directory, which holds the socket, the key, Redis's data and the logs.
 */
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/Replay.h"
#include "server/GameToken.h"
#include "server/RedisClient.h"
#include "tests/SkipRule.h"
#include "tests/TestSession.h"

// A program the test started, ended by its own id.
struct ChildProcess {
    // -1 means there is no child to signal or wait for: never started, moved from, already ended,
    // or fork failed.
    pid_t pid = -1;
    ChildProcess() = default;
    ChildProcess(const std::vector<std::string>& argv, const std::string& output) {
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        // Taken before the fork so that the child can compare: if the parent died before prctl
        // took effect, no death signal would come, and the changed parent id is the only sign.
        const pid_t parent = getpid();
        pid = fork();
        if (pid == 0) {
            // Ends with the test, even when the test dies without cleaning up.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != parent) _exit(127);
            int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (fd >= 0) {
                dup2(fd, 1);
                dup2(fd, 2);
                close(fd);
            }
            execvp(args[0], args.data());
            // Reached only when execvp fails. _exit skips the exit handlers and destructors copied
            // from the test process; the parent sees no error here and notices by its own polling.
            _exit(127);
        }
    }
    // The source is left at -1, so its destructor cannot stop the process when the services vector
    // grows and moves its elements.
    ChildProcess(ChildProcess&& o) noexcept : pid(std::exchange(o.pid, -1)) {}
    ChildProcess& operator=(ChildProcess&& o) noexcept {
        Stop();
        pid = std::exchange(o.pid, -1);
        return *this;
    }
    ~ChildProcess() { Stop(); }
    void Kill(int sig) {
        // Guards more than a repeated call: kill with -1 would signal every process the user may
        // signal, and with 0 the test's own process group.
        if (pid <= 0) return;
        ::kill(pid, sig);
        // Blocks until the child has ended and is reaped, so a caller may start a successor on the
        // same socket at once.
        waitpid(pid, nullptr, 0);
        pid = -1;
    }
    void Stop() { Kill(SIGTERM); }
};

inline bool OnPath(const std::string& program) {
    return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

// A real redis-server with the shipped configuration, on a Unix socket in a temporary directory,
// and the real service on a free port in front of it.
class LeaderboardTest : public ::testing::Test {
public:
    static constexpr const char* kKey = "a key for the tests, 32 bytes or more: 0123456789";

    void SetUp() override {
        // A refused large body closes the connection under the client's feet.
        signal(SIGPIPE, SIG_IGN);
        SKIP_WHERE_THE_MACHINE_LACKS(!OnPath("redis-server"),
                                     "redis-server is not installed (scripts/deps.sh installs it)");
        // The temporary stream closes at the end of this statement, so the key is on disk before a
        // service reads it.
        std::ofstream(dir.path + "/key") << kKey;
        StartRedis();
    }

    std::string Socket() const { return dir.path + "/redis.sock"; }

    void StartRedis() {
        // The new process starts before the assignment stops the old one, so a test that restarts
        // Redis calls Kill first. The directory stays the same, which lets the data outlive the
        // restart.
        redis = ChildProcess(
            {"redis-server", std::string(TESSALINE_SOURCE_DIR) + "/dist/tessaline-leaderboard-redis.conf",
             "--unixsocket", Socket(), "--dir", dir.path, "--supervised", "no", "--port", "0", "--save", ""},
            dir.path + "/redis.log");
        ASSERT_GT(redis.pid, 0);
        RedisClient probe("unix:" + Socket(), 200);
        for (int i = 0; i < 200; ++i) {
            try {
                // Loading the append-only file answers LOADING errors until done.
                if (probe.Run({"PING"}).str == "PONG") return;
            } catch (const std::exception&) {
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        FAIL() << "redis-server did not start";
    }

    // Starts one more service process; returns its port.
    int StartService(std::vector<std::string> extra = {}) {
        // Numbered from the count before the new entry is added: the first service writes
        // service0.log.
        std::string out = dir.path + "/service" + std::to_string(services.size()) + ".log";
        std::vector<std::string> argv = {TESSALINE_LEADERBOARD_BINARY,
                                         "--port",
                                         "0",
                                         "--redis",
                                         "unix:" + Socket(),
                                         "--key-file",
                                         dir.path + "/key",
                                         "--origin",
                                         "http://game.test"};
        argv.insert(argv.end(), extra.begin(), extra.end());
        services.emplace_back(argv, out);
        for (int i = 0; i < 250; ++i) {
            std::ifstream in(out);
            std::string line;
            if (std::getline(in, line) && line.find("listening on 127.0.0.1:") != std::string::npos)
                return std::stoi(line.substr(line.rfind(':') + 1));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ADD_FAILURE() << "the service did not start";
        return -1;
    }

    struct Reply {
        int status = 0;
        nlohmann::json body;
        std::string retryAfter;
    };
    static Reply Send(int port, const std::string& method, const std::string& path, const std::string& body = "",
                      const std::string& secret = "") {
        httplib::Client client("127.0.0.1", port);
        client.set_read_timeout(10, 0);
        client.set_tcp_nodelay(true);
        httplib::Headers headers;
        if (!secret.empty()) headers.emplace("Authorization", "Bearer " + secret);
        httplib::Result r = method == "GET"   ? client.Get(path, headers)
                            : method == "PUT" ? client.Put(path, headers, body, "application/json")
                                              : client.Post(path, headers, body, "application/json");
        Reply out;
        // Without an HTTP answer the status stays 0 and the body null, so a status check fails
        // instead of crashing.
        if (!r) return out;
        out.status = r->status;
        // With exceptions off, a body that is not JSON becomes a discarded value.
        out.body = nlohmann::json::parse(r->body, nullptr, false);
        out.retryAfter = r->get_header_value("Retry-After");
        return out;
    }

    struct Player {
        std::string id, secret;
    };
    Player Join(int port, const std::string& name) {
        Reply r = Send(port, "POST", "/v1/players", nlohmann::json{{"name", name}}.dump());
        EXPECT_EQ(r.status, 201) << r.body;
        return {r.body.value("player", ""), r.body.value("secret", "")};
    }

    // A whole game on the service's seed, played to its end by the rules: the first fit each time.
    struct Played {
        std::string token;
        uint64_t seed = 0;
        nlohmann::json moves = nlohmann::json::array();
        int score = 0;
        std::string Body(int score) const {
            return nlohmann::json{{"game", token}, {"moves", moves}, {"score", score}}.dump();
        }
        std::string Body() const { return Body(score); }
    };
    // Passes over the first skip fits, counted across the whole game because n is never reset.
    // With skip 2, the third fit found is the first move, and every later move takes its first
    // fit. Different skips thus give different games on one seed.
    static Played PlayOut(uint64_t seed, int skip = 0) {
        Played p;
        p.seed = seed;
        Replay game(seed);
        int n = 0;
        while (!game.over()) {
            bool placed = false;
            for (int slot = 0; slot < 3 && !placed; ++slot)
                for (int cell = 0; cell < 64 && !placed; ++cell)
                    if (game.queue()[size_t(slot)] &&
                        Rules::FitsAt(game.board(), game.queue()[size_t(slot)]->shape(), cell / 8, cell % 8) &&
                        n++ >= skip) {
                        game.Place(slot, cell / 8, cell % 8);
                        // Recorded as slot, row, column: cell 13 is row 1, column 5.
                        p.moves.push_back({slot, cell / 8, cell % 8});
                        placed = true;
                    }
            if (!placed) skip = 0;  // fewer fits than asked to skip: take the first
        }
        p.score = game.score();
        return p;
    }
    Played NewGame(int port, const Player& player, int skip = 0) {
        Reply r = Send(port, "POST", "/v1/games", "", player.secret);
        EXPECT_EQ(r.status, 201) << r.body;
        Played p = PlayOut(r.body.value("seed", uint64_t(0)), skip);
        p.token = r.body.value("game", "");
        return p;
    }

    // Members are destroyed in reverse order: the services stop first, then Redis, and the
    // directory goes last, after its users.
    TempDir dir;
    ChildProcess redis;
    std::vector<ChildProcess> services;
};
