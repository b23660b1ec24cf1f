// What a cheat can send the score service: any bytes as a player's name, as a game token, and
// as a game's moves. Names and tokens are refused or read, never a crash; a replay of any moves
// keeps the board a board and the score what its placements made.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/Replay.h"
#include "server/GameToken.h"
#include "server/PlayerName.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    PlayerName::Refusal(text);
    static const GameToken tokens("a fuzzing key of at least thirty-two bytes");
    if (auto claims = tokens.Verify(text)) {
        // Only a token the key signed verifies, and it signs again to itself.
        if (tokens.Sign(*claims) != text) __builtin_trap();
    }
    if (auto decoded = GameToken::FromBase64Url(text))
        if (GameToken::Base64Url(*decoded).size() > text.size()) __builtin_trap();

    uint64_t seed = 0;
    std::memcpy(&seed, data, std::min(size, sizeof seed));
    Replay game(seed);
    int cubes = 0, placed = 0;
    for (size_t i = sizeof seed; i + 3 <= size; i += 3) {
        int slot = int(int8_t(data[i])) % 5, row = int(int8_t(data[i + 1])) % 10,
            column = int(int8_t(data[i + 2])) % 10;
        const auto& piece = slot >= 0 && slot < 3 ? game.queue()[size_t(slot)] : std::nullopt;
        const int before = game.score();
        if (game.Place(slot, row, column) != Replay::Move::Placed) {
            if (game.score() != before) __builtin_trap();
            continue;
        }
        ++placed;
        cubes += piece->shape().cubes;
        if ((game.score() - before - piece->shape().cubes) % Rules::kPointsPerLine != 0) __builtin_trap();
    }
    for (const auto& row : game.board())
        for (int cell : row)
            if (cell != Rules::kFree && cell != Rules::kFilled) __builtin_trap();
    if (game.moves() != placed || game.score() < cubes) __builtin_trap();
    return 0;
}
