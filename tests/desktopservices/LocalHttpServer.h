#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

// A small HTTP server on 127.0.0.1 for the tests, on a port of its own. Each request's first
// line goes to `answer`, whose reply is sent as it is; an empty reply keeps the connection open
// without a word until the server stops (a server that never answers).
class LocalHttpServer {
public:
    using Answer = std::function<std::string(const std::string& requestLine)>;
    explicit LocalHttpServer(Answer answer) : answer_(std::move(answer)) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int one = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd_, 16);
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~LocalHttpServer() {
        stop_ = true;
        thread_.join();
        for (int c : open_) ::close(c);
        ::close(fd_);
    }
    std::string Url(const std::string& path = "/settings.json") const {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }
    static std::string Reply(const std::string& status, const std::string& body, const std::string& headers = "") {
        return "HTTP/1.1 " + status +
               "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
               "\r\nConnection: close\r\n" + headers + "\r\n" + body;
    }
    // A port where nothing listens: bound for a moment and let go.
    static int ClosedPort() {
        LocalHttpServer s([](const std::string&) { return std::string(); });
        return s.port;
    }
    std::atomic<int> requests{0};
    int port = 0;

private:
    void Serve() {
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0) continue;
            std::string request;
            char buf[2048];
            while (request.find("\r\n\r\n") == std::string::npos) {
                pollfd q{c, POLLIN, 0};
                if (::poll(&q, 1, 2000) <= 0) break;
                ssize_t n = ::read(c, buf, sizeof buf);
                if (n <= 0) break;
                request.append(buf, size_t(n));
            }
            ++requests;
            std::string reply = answer_(request.substr(0, request.find("\r\n")));
            if (reply.empty()) {
                open_.push_back(c);  // silence until the end
                continue;
            }
            for (size_t sent = 0; sent < reply.size();) {
                ssize_t n = ::send(c, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
                if (n <= 0) break;
                sent += size_t(n);
            }
            ::close(c);
        }
    }
    Answer answer_;
    int fd_ = -1;
    std::atomic<bool> stop_{false};
    std::vector<int> open_;
    std::thread thread_;
};
