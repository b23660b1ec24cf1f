/*
 * Turns a game's claims into a signed text token and back. Sign joins the claims with dots and
 * sends out that payload and its HMAC, each in URL-safe base64, with a dot between them. Verify
 * undoes this, computing the HMAC again from the decoded payload and reading the fields only once
 * it matches. The key is the only state, and neither method changes it.
 */
#include "server/GameToken.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <charconv>
#include <vector>

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// Empty pieces are kept, so n separators always give n + 1 parts: "a..b" gives three, and an empty
// string gives one empty part.
std::vector<std::string> Split(const std::string& s, char by) {
    std::vector<std::string> parts;
    size_t from = 0;
    for (size_t at; (at = s.find(by, from)) != std::string::npos; from = at + 1)
        parts.push_back(s.substr(from, at - from));
    parts.push_back(s.substr(from));
    return parts;
}

// The whole text must be the number: "12x", a leading plus and a value too large for T are all
// refused.
template <class T>
bool Number(const std::string& s, T& out) {
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size() && !s.empty();
}

}  // namespace

GameToken::GameToken(std::string key) : key_(std::move(key)) {}

// No padding is written. The byte 0x41 gives 16, then its last two bits shifted up to 16 again:
// "QQ".
std::string GameToken::Base64Url(const std::string& bytes) {
    std::string out;
    unsigned value = 0;
    int bits = 0;
    for (unsigned char c : bytes) {
        value = (value << 8) | c;
        bits += 8;
        while (bits >= 6) out += kAlphabet[(value >> (bits -= 6)) & 63];
    }
    // Two or four bits may be left over; zeros fill them up to a full letter.
    if (bits > 0) out += kAlphabet[(value << (6 - bits)) & 63];
    return out;
}

std::optional<std::string> GameToken::FromBase64Url(const std::string& text) {
    std::string out;
    unsigned value = 0;
    int bits = 0;
    for (char c : text) {
        // The length 64 leaves the array's closing zero byte out of the search.
        const char* at = std::char_traits<char>::find(kAlphabet, 64, c);
        if (!at) return std::nullopt;
        value = (value << 6) | unsigned(at - kAlphabet);
        bits += 6;
        if (bits >= 8) out += char((value >> (bits -= 8)) & 0xff);
    }
    // Only the one spelling our encoder writes: a lone last letter, or set bits past the last
    // byte, would let several texts stand for one signature (a changed token still verifying).
    if (bits >= 6 || (value & ((1u << bits) - 1)) != 0) return std::nullopt;
    return out;
}

std::string GameToken::Hmac(const std::string& key, const std::string& message) {
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    HMAC(EVP_sha256(), key.data(), int(key.size()), reinterpret_cast<const unsigned char*>(message.data()),
         message.size(), mac, &len);
    return std::string(reinterpret_cast<char*>(mac), len);
}

// The player and the id must hold no dot, since Verify accepts exactly five fields.
std::string GameToken::Sign(const Claims& c) const {
    std::string payload = "1." + c.player + "." + std::to_string(c.seed) + "." + std::to_string(c.expires) + "." + c.id;
    return Base64Url(payload) + "." + Base64Url(Hmac(key_, payload));
}

std::optional<GameToken::Claims> GameToken::Verify(const std::string& token) const {
    if (token.size() > 512) return std::nullopt;
    auto parts = Split(token, '.');
    if (parts.size() != 2) return std::nullopt;
    auto payload = FromBase64Url(parts[0]);
    auto mac = FromBase64Url(parts[1]);
    if (!payload || !mac) return std::nullopt;
    std::string want = Hmac(key_, *payload);
    // The sizes are compared first because CRYPTO_memcmp reads want.size() bytes from both sides;
    // its time does not depend on where they differ.
    if (mac->size() != want.size() || CRYPTO_memcmp(mac->data(), want.data(), want.size()) != 0) return std::nullopt;
    auto fields = Split(*payload, '.');
    Claims c;
    if (fields.size() != 5 || fields[0] != "1" || !Number(fields[2], c.seed) || !Number(fields[3], c.expires))
        return std::nullopt;
    c.player = fields[1];
    c.id = fields[4];
    return c;
}
