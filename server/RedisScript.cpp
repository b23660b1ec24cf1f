/*
 * Hashes a Lua script once, at construction, then runs it by that hash and falls back to the full
 * text when Redis does not hold it.
 */
#include "server/RedisScript.h"

#include <openssl/evp.h>

RedisScript::RedisScript(std::string body, bool readOnly) : body_(std::move(body)), readOnly_(readOnly) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(body_.data(), body_.size(), md, &len, EVP_sha1(), nullptr);
    static const char hex[] = "0123456789abcdef";
    for (unsigned i = 0; i < len; ++i) {
        // High four bits first: byte 0x3f becomes "3f".
        sha_ += hex[md[i] >> 4];
        sha_ += hex[md[i] & 15];
    }
}

RedisReply RedisScript::Run(RedisClient& redis, const RedisClient::Command& keys,
                            const RedisClient::Command& args) const {
    // The key count tells Redis where KEYS end and ARGV begins.
    RedisClient::Command command = {readOnly_ ? "EVALSHA_RO" : "EVALSHA", sha_, std::to_string(keys.size())};
    command.insert(command.end(), keys.begin(), keys.end());
    command.insert(command.end(), args.begin(), args.end());
    try {
        return redis.Run(command);
    } catch (const RedisError& e) {
        // NOSCRIPT means nothing ran, so sending again cannot apply the script twice; other errors
        // go to the caller.
        if (e.code() != "NOSCRIPT") throw;
    }
    // Redis does not know the script yet (a new or restarted Redis): sent whole, it is kept.
    command[0] = readOnly_ ? "EVAL_RO" : "EVAL";
    command[1] = body_;
    return redis.Run(command);
}
