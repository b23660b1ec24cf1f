#pragma once

#include <string>

#include "server/RedisClient.h"

// A Lua script that Redis runs as one step: every command of it in one round trip, and no other
// client's command in between. Sent by its SHA-1 once Redis knows it (EVALSHA), in full the first
// time and after a restart of Redis (NOSCRIPT). Keys and arguments go as an argument vector.
class RedisScript {
public:
    // readOnly: the script writes nothing, so a replica may run it (EVALSHA_RO).
    RedisScript(std::string body, bool readOnly);

    RedisReply Run(RedisClient& redis, const RedisClient::Command& keys, const RedisClient::Command& args) const;

    const std::string& sha() const { return sha_; }

private:
    std::string body_, sha_;
    bool readOnly_;
};
