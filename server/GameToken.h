#pragma once

#include <cstdint>
#include <optional>
#include <string>

// A game the service dealt: who plays it, its seed, when it expires and its own id, signed with
// HMAC-SHA256 so that nobody but the service can make or change one.
class GameToken {
public:
    struct Claims {
        std::string player;
        uint64_t seed = 0;
        int64_t expires = 0;  // seconds since the epoch
        std::string id;       // the game's own id: a token counts once
    };

    // The key is at least 32 bytes; it is kept only in memory and never written anywhere.
    explicit GameToken(std::string key);

    std::string Sign(const Claims& claims) const;
    // The claims of a token whose signature is right, or nothing; the expiry is the caller's.
    std::optional<Claims> Verify(const std::string& token) const;

    static std::string Base64Url(const std::string& bytes);
    static std::optional<std::string> FromBase64Url(const std::string& text);
    static std::string Hmac(const std::string& key, const std::string& message);

private:
    std::string key_;
};
