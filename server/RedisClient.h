#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// Redis has gone away (or never answered): the service answers 503 and keeps nothing.
struct RedisUnavailable : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// Redis closed the connection (it restarted, or another took its place), as against not
// answering in time.
struct RedisConnectionLost : RedisUnavailable {
    using RedisUnavailable::RedisUnavailable;
};

// An error answer of Redis to a command: one the service got wrong (its 500), or one it expects,
// such as NOSCRIPT, told by its code (the answer's first word).
struct RedisError : std::runtime_error {
    explicit RedisError(const std::string& message) : std::runtime_error("redis: " + message) {
        code_ = message.substr(0, message.find(' '));
    }
    const std::string& code() const { return code_; }

private:
    std::string code_;
};

// One answer of Redis, as hiredis gives it.
struct RedisReply {
    enum class Type { Nil, Integer, String, Status, Error, Array } type = Type::Nil;
    long long integer = 0;
    std::string str;
    std::vector<RedisReply> elements;
    bool nil() const { return type == Type::Nil; }
};

// Commands to one Redis, each an argument vector (never a command written as text), over a
// connection per thread that is opened again after a failure. Pipelines send several commands
// in one round trip and read their answers in order.
class RedisClient {
public:
    // "unix:/path/to/redis.sock", "/path/to/redis.sock" or "host:port".
    explicit RedisClient(std::string address, int timeoutMs = 2000);

    using Command = std::vector<std::string>;
    RedisReply Run(const Command& command);
    std::vector<RedisReply> Pipeline(const std::vector<Command>& commands);
    // The same, for commands whose arguments are already held elsewhere (a page's hundred
    // members): nothing is copied on the way out.
    using Views = std::vector<std::string_view>;
    std::vector<RedisReply> PipelineViews(const std::vector<Views>& commands);

private:
    std::string address_;
    int timeoutMs_;
    struct Connection;
    // `fresh`: set when the connection was opened by this call rather than kept from before.
    Connection& Connect(bool* fresh = nullptr);
    template <class Commands>
    std::vector<RedisReply> Send(const Commands& commands);
    template <class Commands>
    std::vector<RedisReply> SendOn(Connection& c, const Commands& commands);
};
