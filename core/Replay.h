#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "core/Rules.h"
#include "platform/math/Random.h"

// A real game played by the rules alone, from the seed of its deal: the board, the queue of three
// slots, the score and the end. Moves go in as the player makes them (a slot of the queue and the
// origin cell where its piece is dropped); the game answers as the scene would, without one.
class Replay {
public:
    enum class Move { Placed, NoPiece, DoesNotFit, AfterTheEnd };

    // A new game as the play button starts it: the board empty, a queue dealt, the end checked.
    explicit Replay(uint64_t seed, int colours = Rules::kCubeColours);

    // Drops the piece of `slot` with its origin on (row, column). A refused move changes nothing.
    Move Place(int slot, int row, int column);

    const Rules::Board& board() const { return board_; }
    const std::array<std::optional<Rules::Piece>, 3>& queue() const { return queue_; }
    int score() const { return score_; }
    bool over() const { return over_; }
    int moves() const { return moves_; }
    // The deal's stream as it stands: what it draws next is the next queue.
    const Random& random() const { return random_; }

private:
    Random random_;
    int colours_;
    Rules::Board board_{};
    std::array<std::optional<Rules::Piece>, 3> queue_;
    int score_ = 0;
    int moves_ = 0;
    bool over_ = false;

    void DealQueue();
    void CheckOver();
};
