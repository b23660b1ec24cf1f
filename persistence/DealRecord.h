#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What a real game's deal needs to go on where it left off: the seed its pieces are dealt from
// and the moves made so far (the queue slot of the dealt piece and the cell of its origin). It
// lives in a file of its own beside the saved game, whose bytes stay as they always were; with
// it a game saved, closed and resumed in a later run deals the pieces it would have dealt had it
// been played straight through.
struct DealRecord {
    using Move = std::array<int, 3>;  // slot, row, column
    uint64_t seed = 0;
    std::vector<Move> moves;
    // The online board's token for the seed, when the service dealt it; empty for a game of the
    // machine's own seed, which stays on the local board.
    std::string game;

    // Compact JSON: {"seed":N,"moves":[[slot,row,column],...]}, and "game":TOKEN when there is one.
    std::string ToText() const;
    // The record in `text`, or none with `why` when it is not one the game writes.
    static std::optional<DealRecord> FromText(const std::string& text, std::string& error);
    // A game is a few hundred moves; more than this is no record of ours.
    static constexpr size_t kMoveLimit = 100000;
};
