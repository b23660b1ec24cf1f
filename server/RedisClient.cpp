#include "server/RedisClient.h"

#include <hiredis/hiredis.h>
#include <sys/time.h>

#include <map>
#include <memory>
#include <optional>

struct RedisClient::Connection {
    redisContext* context = nullptr;
    ~Connection() { Close(); }
    void Close() {
        if (context) redisFree(context);
        context = nullptr;
    }
};

namespace {

RedisReply Convert(const redisReply* r) {
    RedisReply out;
    switch (r->type) {
        case REDIS_REPLY_INTEGER:
            out.type = RedisReply::Type::Integer;
            out.integer = r->integer;
            break;
        case REDIS_REPLY_STRING:
            out.type = RedisReply::Type::String;
            out.str.assign(r->str, r->len);
            break;
        case REDIS_REPLY_STATUS:
            out.type = RedisReply::Type::Status;
            out.str.assign(r->str, r->len);
            break;
        case REDIS_REPLY_ARRAY:
            out.type = RedisReply::Type::Array;
            out.elements.reserve(r->elements);
            for (size_t i = 0; i < r->elements; ++i) out.elements.push_back(Convert(r->element[i]));
            break;
        case REDIS_REPLY_ERROR:
            // A command the service got wrong, not a storage outage: the caller's 500.
            throw RedisError(std::string(r->str, r->len));
        default:
            break;
    }
    return out;
}

void Args(const RedisClient::Command& c, std::vector<const char*>& argv, std::vector<size_t>& len) {
    argv.clear();
    len.clear();
    for (const std::string& a : c) {
        argv.push_back(a.data());
        len.push_back(a.size());
    }
}

}  // namespace

RedisClient::RedisClient(std::string address, int timeoutMs) : address_(std::move(address)), timeoutMs_(timeoutMs) {}

RedisClient::Connection& RedisClient::Connect() {
    // One connection per thread and client: the server's worker threads never share one.
    thread_local std::map<const RedisClient*, std::unique_ptr<Connection>> connections;
    auto& slot = connections[this];
    if (!slot) slot = std::make_unique<Connection>();
    Connection& c = *slot;
    if (c.context && c.context->err) c.Close();
    if (c.context) return c;
    timeval tv{timeoutMs_ / 1000, (timeoutMs_ % 1000) * 1000};
    std::string path = address_.rfind("unix:", 0) == 0 ? address_.substr(5) : address_;
    if (!path.empty() && path[0] == '/') {
        c.context = redisConnectUnixWithTimeout(path.c_str(), tv);
    } else {
        auto colon = path.rfind(':');
        std::string host = colon == std::string::npos ? path : path.substr(0, colon);
        int port = colon == std::string::npos ? 6379 : std::stoi(path.substr(colon + 1));
        c.context = redisConnectWithTimeout(host.c_str(), port, tv);
    }
    if (!c.context || c.context->err) {
        c.Close();
        throw RedisUnavailable("cannot connect to redis");
    }
    redisSetTimeout(c.context, tv);
    return c;
}

RedisReply RedisClient::Run(const Command& command) { return std::move(Pipeline({command}).front()); }

std::vector<RedisReply> RedisClient::Pipeline(const std::vector<Command>& commands) {
    Connection& c = Connect();
    std::vector<const char*> argv;
    std::vector<size_t> len;
    for (const Command& command : commands) {
        Args(command, argv, len);
        if (redisAppendCommandArgv(c.context, int(argv.size()), argv.data(), len.data()) != REDIS_OK) {
            c.Close();
            throw RedisUnavailable("redis write failed");
        }
    }
    std::vector<RedisReply> replies;
    std::optional<RedisError> error;
    for (size_t i = 0; i < commands.size(); ++i) {
        void* raw = nullptr;
        if (redisGetReply(c.context, &raw) != REDIS_OK || !raw) {
            c.Close();
            throw RedisUnavailable("redis read failed");
        }
        std::unique_ptr<redisReply, void (*)(void*)> reply(static_cast<redisReply*>(raw), freeReplyObject);
        // Every answer of the pipeline is read before an error is raised, so the connection
        // stays in step.
        try {
            replies.push_back(Convert(reply.get()));
        } catch (const RedisError& e) {
            if (!error) error = e;
            replies.emplace_back();
        }
    }
    if (error) throw *error;
    return replies;
}
