#include "server/RedisClient.h"

#include <hiredis/hiredis.h>
#include <sys/time.h>

#include <cerrno>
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

// hiredis's reader builds our replies itself: no tree of its own to copy from and then free. Its
// calls come from C, so nothing may throw out of them; a null answer is its out-of-memory error.
void* Place(const redisReadTask* task, RedisReply&& value) noexcept {
    try {
        if (task->parent) {
            // The parent reserved room for all its elements, so their addresses stay.
            auto* parent = static_cast<RedisReply*>(task->parent->obj);
            parent->elements.push_back(std::move(value));
            return &parent->elements.back();
        }
        return new RedisReply(std::move(value));
    } catch (...) {
        return nullptr;
    }
}

void* CreateString(const redisReadTask* task, char* str, size_t len) {
    try {
        RedisReply r;
        r.type = task->type == REDIS_REPLY_ERROR    ? RedisReply::Type::Error
                 : task->type == REDIS_REPLY_STATUS ? RedisReply::Type::Status
                                                    : RedisReply::Type::String;
        r.str.assign(str, len);
        return Place(task, std::move(r));
    } catch (...) {
        return nullptr;
    }
}

void* CreateArray(const redisReadTask* task, int elements) {
    try {
        RedisReply r;
        r.type = RedisReply::Type::Array;
        r.elements.reserve(size_t(elements));
        return Place(task, std::move(r));
    } catch (...) {
        return nullptr;
    }
}

void* CreateInteger(const redisReadTask* task, long long value) {
    RedisReply r;
    r.type = RedisReply::Type::Integer;
    r.integer = value;
    return Place(task, std::move(r));
}

void* CreateNil(const redisReadTask* task) { return Place(task, RedisReply{}); }

// Called for a whole reply only: its elements go with it.
void FreeReply(void* reply) { delete static_cast<RedisReply*>(reply); }

redisReplyObjectFunctions replyFunctions = {CreateString, CreateArray, CreateInteger, CreateNil, FreeReply};

// An error answer anywhere in a reply: a command the service got wrong, not a storage outage.
const RedisReply* ErrorIn(const RedisReply& r) {
    if (r.type == RedisReply::Type::Error) return &r;
    for (const RedisReply& e : r.elements)
        if (const RedisReply* inner = ErrorIn(e)) return inner;
    return nullptr;
}

template <class Arguments>
void Args(const Arguments& c, std::vector<const char*>& argv, std::vector<size_t>& len) {
    argv.clear();
    len.clear();
    for (const auto& a : c) {
        argv.push_back(a.data());
        len.push_back(a.size());
    }
}

}  // namespace

RedisClient::RedisClient(std::string address, int timeoutMs) : address_(std::move(address)), timeoutMs_(timeoutMs) {}

RedisClient::Connection& RedisClient::Connect(bool* fresh) {
    // One connection per thread and client: the server's worker threads never share one.
    thread_local std::map<const RedisClient*, std::unique_ptr<Connection>> connections;
    auto& slot = connections[this];
    if (!slot) slot = std::make_unique<Connection>();
    Connection& c = *slot;
    if (c.context && c.context->err) c.Close();
    if (fresh) *fresh = !c.context;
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
    c.context->reader->fn = &replyFunctions;
    return c;
}

RedisReply RedisClient::Run(const Command& command) { return std::move(Pipeline({command}).front()); }

std::vector<RedisReply> RedisClient::Pipeline(const std::vector<Command>& commands) { return Send(commands); }

std::vector<RedisReply> RedisClient::PipelineViews(const std::vector<Views>& commands) { return Send(commands); }

// A kept connection finds out that Redis went away (restarted, or failed over) only when it is
// used: that first use is sent once more on a new connection, so that a restart costs no
// caller a 503. Sending again is safe: reads change nothing, a game's submission counts once
// however often it comes, and a player made twice leaves one unused id.
template <class Commands>
std::vector<RedisReply> RedisClient::Send(const Commands& commands) {
    bool fresh = false;
    Connection& c = Connect(&fresh);
    if (fresh) return SendOn(c, commands);
    try {
        return SendOn(c, commands);
    } catch (const RedisConnectionLost&) {
        return SendOn(Connect(), commands);
    }
}

template <class Commands>
std::vector<RedisReply> RedisClient::SendOn(Connection& c, const Commands& commands) {
    std::vector<const char*> argv;
    std::vector<size_t> len;
    for (const auto& command : commands) {
        Args(command, argv, len);
        if (redisAppendCommandArgv(c.context, int(argv.size()), argv.data(), len.data()) != REDIS_OK) {
            c.Close();
            throw RedisUnavailable("redis write failed");
        }
    }
    std::vector<RedisReply> replies;
    replies.reserve(commands.size());
    std::optional<RedisError> error;
    for (size_t i = 0; i < commands.size(); ++i) {
        void* raw = nullptr;
        if (redisGetReply(c.context, &raw) != REDIS_OK || !raw) {
            // Closed by Redis before anything came back, rather than timed out or cut off mid-way.
            const bool lost = i == 0 && (c.context->err == REDIS_ERR_EOF ||
                                         (c.context->err == REDIS_ERR_IO && (errno == ECONNRESET || errno == EPIPE)));
            c.Close();
            if (lost) throw RedisConnectionLost("redis closed the connection");
            throw RedisUnavailable("redis read failed");
        }
        std::unique_ptr<RedisReply> reply(static_cast<RedisReply*>(raw));
        // Every answer of the pipeline is read before an error is raised, so the connection
        // stays in step.
        if (const RedisReply* e = ErrorIn(*reply)) {
            if (!error) error.emplace(e->str);
            replies.emplace_back();
        } else {
            replies.push_back(std::move(*reply));
        }
    }
    if (error) throw *error;
    return replies;
}
