// Load for tessaline-leaderboard: players join, games are dealt and played out by the rules, then
// their scores are submitted from many connections at once (as fast as they go, or at a steady
// rate) and the top of the board is read. Prints one JSON line of figures.
// With --floor REDIS, the same number of submissions at the same rate and concurrency are each
// one round trip of one write (a ZADD) straight to Redis: what the disk's flush, Redis and this
// machine's scheduling cost a submission that asks nothing else.
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "core/Replay.h"
#include "server/RedisClient.h"

using nlohmann::json;
using Clock = std::chrono::steady_clock;

namespace {

std::string Body(const std::string& token, uint64_t seed) {
    Replay game(seed);
    json moves = json::array();
    while (!game.over()) {
        bool placed = false;
        for (int slot = 0; slot < 3 && !placed; ++slot)
            for (int cell = 0; cell < 64 && !placed; ++cell)
                if (game.queue()[size_t(slot)] && game.Place(slot, cell / 8, cell % 8) == Replay::Move::Placed) {
                    moves.push_back({slot, cell / 8, cell % 8});
                    placed = true;
                }
    }
    return json{{"game", token}, {"moves", moves}, {"score", game.score()}}.dump();
}

void Report(const char* what, const httplib::Result& r) {
    if (r)
        std::fprintf(stderr, "leaderboard_load: %s answered %d %s\n", what, r->status, r->body.c_str());
    else
        std::fprintf(stderr, "leaderboard_load: %s failed: %s\n", what, httplib::to_string(r.error()).c_str());
}

// The set-up must work whole: a figure over part of it would mislead.
[[noreturn]] void Fail(const char* what, const httplib::Result& r) {
    Report(what, r);
    std::exit(1);
}

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> ports;
    int players = 200, games = 10, threads = 16, reads = 4000;
    double rate = 0;
    std::string floor;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i], v = argv[i + 1];
        if (a == "--ports") {
            for (size_t at = 0; at < v.size();) {
                size_t comma = v.find(',', at);
                ports.push_back(std::stoi(v.substr(at, comma - at)));
                at = comma == std::string::npos ? v.size() : comma + 1;
            }
        } else if (a == "--players")
            players = std::stoi(v);
        else if (a == "--games")
            games = std::stoi(v);
        else if (a == "--threads")
            threads = std::stoi(v);
        else if (a == "--reads")
            reads = std::stoi(v);
        else if (a == "--rate")
            rate = std::stod(v);
        else if (a == "--floor")
            floor = v;
    }
    if (ports.empty() && floor.empty()) {
        std::fputs(
            "usage: leaderboard_load --ports P[,P...] | --floor REDIS [--players N] [--games N] [--threads N] [--reads "
            "N] [--rate R]\n",
            stderr);
        return 2;
    }
    if (ports.empty()) ports.push_back(1);  // a floor run: clients that are never used
    auto client = [&](size_t n) {
        auto c = std::make_unique<httplib::Client>("127.0.0.1", ports[n % ports.size()]);
        c->set_keep_alive(true);
        c->set_tcp_nodelay(true);
        c->set_read_timeout(30, 0);
        return c;
    };

    // The set-up: players and their games, played out.
    struct Job {
        std::string secret, body;
    };
    std::vector<Job> jobs(size_t(players * games));
    std::atomic<size_t> nextPlayer{floor.empty() ? 0 : size_t(players)};
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&, t] {
            auto c = client(size_t(t));
            for (size_t p; (p = nextPlayer++) < size_t(players);) {
                const std::string name = json{{"name", "Bench " + std::to_string(p)}}.dump();
                auto joined = c->Post("/v1/players", name, "application/json");
                if (!joined) joined = c->Post("/v1/players", name, "application/json");
                if (!joined || joined->status != 201) Fail("a join", joined);
                std::string secret = json::parse(joined->body)["secret"];
                httplib::Headers auth{{"Authorization", "Bearer " + secret}};
                for (int g = 0; g < games; ++g) {
                    auto dealt = c->Post("/v1/games", auth, "", "application/json");
                    if (!dealt) dealt = c->Post("/v1/games", auth, "", "application/json");
                    if (!dealt || dealt->status != 201) Fail("a new game", dealt);
                    json d = json::parse(dealt->body);
                    jobs[p * size_t(games) + size_t(g)] = {secret, Body(d["game"], d["seed"])};
                }
            }
        });
    for (auto& t : pool) t.join();
    pool.clear();

    // Submissions: each thread takes the next job; at a steady rate, job i is due at i / rate and
    // its time runs from then, so that a queue building up counts in the figures.
    std::vector<double> latency(jobs.size());
    std::atomic<size_t> next{0}, failed{0};
    RedisClient redis(floor);
    const auto start = Clock::now();
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&, t] {
            auto c = client(size_t(t));
            for (size_t i; (i = next++) < jobs.size();) {
                auto due = rate > 0 ? start + std::chrono::duration_cast<Clock::duration>(
                                                  std::chrono::duration<double>(double(i) / rate))
                                    : Clock::now();
                std::this_thread::sleep_until(due);
                if (!floor.empty()) {
                    try {
                        redis.Run({"ZADD", "floor:{bench}", std::to_string(i), "m" + std::to_string(i)});
                    } catch (const std::exception&) {
                        ++failed;
                    }
                } else {
                    auto send = [&] {
                        return c->Post("/v1/scores", {{"Authorization", "Bearer " + jobs[i].secret}}, jobs[i].body,
                                       "application/json");
                    };
                    // A kept-alive connection the service closed as this went out: sent again,
                    // as a game's queue would (a game counts once), and its time counts whole.
                    auto r = send();
                    if (!r) r = send();
                    if (!r || r->status != 200) {
                        if (failed++ < 5) Report("a submission", r);
                    }
                }
                latency[i] = std::chrono::duration<double, std::milli>(Clock::now() - due).count();
            }
        });
    for (auto& t : pool) t.join();
    pool.clear();
    const double submitSeconds = std::chrono::duration<double>(Clock::now() - start).count();

    // Reads of the board's first page.
    std::atomic<size_t> nextRead{floor.empty() ? 0 : size_t(reads)};
    const auto readStart = Clock::now();
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&, t] {
            auto c = client(size_t(t));
            for (size_t i; (i = nextRead++) < size_t(reads);) {
                auto r = c->Get("/v1/boards/all?count=100");
                if (!r) r = c->Get("/v1/boards/all?count=100");
                if (!r || r->status != 200) {
                    if (failed++ < 5) Report("a read", r);
                }
            }
        });
    for (auto& t : pool) t.join();
    const double readSeconds = std::chrono::duration<double>(Clock::now() - readStart).count();

    std::printf("%s\n", json{{"submissions", jobs.size()},
                             {"submissions_per_s", double(jobs.size()) / submitSeconds},
                             {"p50_ms", Percentile(latency, 0.5)},
                             {"p99_ms", Percentile(latency, 0.99)},
                             {"reads_per_s", double(reads) / readSeconds},
                             {"failed", failed.load()}}
                            .dump()
                            .c_str());
    return failed ? 1 : 0;
}
