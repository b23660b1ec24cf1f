// A game token verifies only as it was signed: any other text, even one that decodes to the same
// bytes, is refused.
#include <gtest/gtest.h>

#include <ctime>

#include "server/GameToken.h"

namespace {

TEST(GameTokenTest, EveryChangedLetterOfASignedTokenIsRefused) {
    GameToken key("a key for the tests, 32 bytes or more: 0123456789");
    GameToken::Claims claims;
    claims.player = "p1";
    claims.seed = 12345;
    claims.expires = std::time(nullptr) + 3600;
    claims.id = "g1";
    const std::string token = key.Sign(claims);
    ASSERT_TRUE(key.Verify(token));
    const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    for (size_t at = 0; at < token.size(); ++at) {
        if (token[at] == '.') continue;
        for (char c : letters) {
            if (c == token[at]) continue;
            std::string changed = token;
            changed[at] = c;
            EXPECT_FALSE(key.Verify(changed)) << "letter " << at << " as '" << c << "': " << changed;
        }
    }
    EXPECT_FALSE(key.Verify(token + "A"));
}

}  // namespace
