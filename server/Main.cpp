// tessaline-leaderboard: the online board's HTTP service. Every score it accepts was proved by
// replaying its moves with the game's own rules; all its state is in Redis.
#include <httplib.h>
#include <signal.h>
#include <sys/socket.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <string>
#include <thread>

#include "server/ScoreService.h"

namespace {

struct Options {
    std::string host = "127.0.0.1";
    int port = 8420;
    std::string redis, keyFile;
    std::set<std::string> origins;
    ScoreService::Limits limits;
    int threads = 0;
    bool behindProxy = false;
};

void Usage() {
    std::fputs(
        "usage: tessaline-leaderboard --redis ADDRESS --key-file PATH [--host HOST] [--port PORT]\n"
        "           [--origin ORIGIN]... [--threads N] [--player-rate N] [--address-rate N] [--signup-rate N]\n"
        "           [--behind-proxy]\n"
        "  ADDRESS: unix:/path/to/redis.sock or host:port. PORT 0 takes any free port.\n"
        "  The key file holds the token key (at least 32 bytes); the rates are per minute.\n"
        "  --behind-proxy: a reverse proxy on this machine names the caller in X-Forwarded-For.\n",
        stderr);
}

bool Parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* v = nullptr;
        auto number = [&](int& out) {
            if (!(v = value())) return false;
            char* end = nullptr;
            long n = std::strtol(v, &end, 10);
            if (*end || n < 0 || n > 1'000'000'000) return false;
            out = int(n);
            return true;
        };
        if (a == "--host" && (v = value()))
            o.host = v;
        else if (a == "--port" && number(o.port) && o.port <= 65535) {
        } else if (a == "--redis" && (v = value()))
            o.redis = v;
        else if (a == "--key-file" && (v = value()))
            o.keyFile = v;
        else if (a == "--origin" && (v = value()))
            o.origins.insert(v);
        else if (a == "--threads" && number(o.threads)) {
        } else if (a == "--player-rate" && number(o.limits.perPlayerPerMinute)) {
        } else if (a == "--address-rate" && number(o.limits.perAddressPerMinute)) {
        } else if (a == "--signup-rate" && number(o.limits.playersPerAddressPerMinute)) {
        } else if (a == "--behind-proxy") {
            o.behindProxy = true;
        } else {
            return false;
        }
    }
    return !o.redis.empty() && !o.keyFile.empty();
}

std::string Bearer(const httplib::Request& req) {
    std::string h = req.get_header_value("Authorization");
    return h.rfind("Bearer ", 0) == 0 ? h.substr(7) : "";
}

const char* ReasonOf(int status) {
    switch (status) {
        case 400:
            return "the request is not understood";
        case 404:
            return "no such resource";
        case 405:
            return "method not allowed";
        case 413:
            return "the body is larger than 64 KiB";
        case 414:
            return "the address is too long";
        default:
            return status >= 500 ? "the service failed" : "the request was refused";
    }
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!Parse(argc, argv, o)) {
        Usage();
        return 2;
    }
    std::ifstream keyIn(o.keyFile, std::ios::binary);
    std::string key((std::istreambuf_iterator<char>(keyIn)), std::istreambuf_iterator<char>());
    while (!key.empty() && (key.back() == '\n' || key.back() == '\r')) key.pop_back();
    if (!keyIn.good() && !keyIn.eof()) key.clear();
    if (key.size() < 32) {
        // The key itself is never written anywhere, not even here.
        std::fprintf(stderr, "tessaline-leaderboard: the key file %s must hold at least 32 bytes\n", o.keyFile.c_str());
        return 2;
    }

    // SIGTERM and SIGINT stop the server from a thread of its own, where stopping is safe.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    RedisClient redis(o.redis);
    ScoreService service(redis, GameToken(key), o.limits);
    key.assign(key.size(), '\0');

    httplib::Server server;
    if (o.threads > 0) server.new_task_queue = [n = o.threads] { return new httplib::ThreadPool(size_t(n)); };
    server.set_payload_max_length(64 * 1024);
    // Headers and body go out in separate writes: without this, each answer waits out a delayed ACK.
    server.set_tcp_nodelay(true);
    server.set_read_timeout(10, 0);
    server.set_write_timeout(10, 0);

    auto send = [](httplib::Response& res, ScoreService::Answer a) {
        res.status = a.status;
        if (a.retryAfter > 0) res.set_header("Retry-After", std::to_string(a.retryAfter));
        // A page of the board is moved into the response, not copied twice on the way.
        res.set_content("", 0, "application/json");
        res.body = a.text.empty() ? a.body.dump() : std::move(a.text);
    };
    // Every handler answers in JSON; a storage outage is a 503 the caller may retry, and no
    // failure shows more than its reason.
    auto guarded = [send](auto handler) {
        return [send, handler](const httplib::Request& req, httplib::Response& res) {
            try {
                send(res, handler(req));
            } catch (const RedisUnavailable&) {
                auto a = ScoreService::Error(503, "the leaderboard is unavailable; try again later");
                a.retryAfter = 5;
                send(res, a);
            } catch (const std::exception& e) {
                std::fprintf(stderr, "tessaline-leaderboard: %s %s failed: %s\n", req.method.c_str(), req.path.c_str(),
                             e.what());
                send(res, ScoreService::Error(500, "the service failed"));
            }
        };
    };
    // Behind a reverse proxy every caller comes from loopback: the proxy's last X-Forwarded-For
    // entry names the real one, and only a proxy on this machine is believed.
    auto call = [&o](const httplib::Request& req) {
        std::string address = req.remote_addr;
        const std::string forwarded = req.get_header_value("X-Forwarded-For");
        if (o.behindProxy && !forwarded.empty() && (address == "127.0.0.1" || address == "::1")) {
            address = forwarded.substr(forwarded.rfind(',') + 1);
            address.erase(0, address.find_first_not_of(' '));
        }
        return ScoreService::Call{req.body, Bearer(req), address};
    };

    server.Post("/v1/players", guarded([&](const httplib::Request& r) { return service.NewPlayer(call(r)); }));
    server.Put("/v1/players/me", guarded([&](const httplib::Request& r) { return service.Rename(call(r)); }));
    server.Post("/v1/games", guarded([&](const httplib::Request& r) { return service.NewGame(call(r)); }));
    server.Post("/v1/scores", guarded([&](const httplib::Request& r) { return service.SubmitScore(call(r)); }));
    server.Get(R"(/v1/boards/([a-z]+))", guarded([&](const httplib::Request& r) {
                   return service.Board(r.matches[1], r.get_param_value("start"), r.get_param_value("count"));
               }));
    server.Get(R"(/v1/boards/([a-z]+)/me)",
               guarded([&](const httplib::Request& r) { return service.Me(call(r), r.matches[1]); }));
    server.Options(R"(/v1/.*)", [](const httplib::Request&, httplib::Response& res) { res.status = 204; });

    // The browser's pages are allowed in only from the configured origins.
    server.set_post_routing_handler([&o](const httplib::Request& req, httplib::Response& res) {
        const std::string origin = req.get_header_value("Origin");
        if (origin.empty() || !o.origins.count(origin)) return;
        res.set_header("Access-Control-Allow-Origin", origin);
        res.set_header("Vary", "Origin");
        res.set_header("Access-Control-Allow-Methods", "GET, POST, PUT, OPTIONS");
        res.set_header("Access-Control-Allow-Headers", "Authorization, Content-Type");
        res.set_header("Access-Control-Expose-Headers", "Retry-After");
        res.set_header("Access-Control-Max-Age", "600");
    });
    server.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (!res.body.empty()) return;
        res.set_content(nlohmann::json{{"error", ReasonOf(res.status)}}.dump(), "application/json");
    });

    // The library listens with a backlog of 5: callers connecting at once past that lose their
    // first SYN and wait a second for its resend. Listening again on the same socket raises it.
    int listening = -1;
    server.set_socket_options([&listening](socket_t sock) {
        httplib::default_socket_options(sock);
        listening = sock;
    });
    int port = o.port;
    if (port == 0) {
        port = server.bind_to_any_port(o.host);
    } else if (!server.bind_to_port(o.host, port)) {
        port = -1;
    }
    if (port >= 0 && listening >= 0) ::listen(listening, SOMAXCONN);
    if (port < 0) {
        std::fprintf(stderr, "tessaline-leaderboard: cannot listen on %s:%d\n", o.host.c_str(), o.port);
        return 1;
    }
    std::thread stopper([&] {
        int sig = 0;
        sigwait(&stopSignals, &sig);
        server.stop();
    });
    std::printf("tessaline-leaderboard listening on %s:%d\n", o.host.c_str(), port);
    std::fflush(stdout);
    server.listen_after_bind();
    // Stopped by a signal, or the listener failed: either way the stopper thread must end.
    pthread_kill(stopper.native_handle(), SIGTERM);
    stopper.join();
    return 0;
}
