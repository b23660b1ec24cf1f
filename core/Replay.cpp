/*
 * Keeps one game going as a chain of moves, with the generator, board, queue and score all held in
 * the object. The same seed, colour count and moves therefore always give the same game.
 */
#include "core/Replay.h"

#include <algorithm>
#include <climits>
#include <cstddef>

Replay::Replay(uint64_t seed, int colours) : random_(seed), colours_(colours) {
    DealQueue();
    CheckOver();
}

Replay::Move Replay::Place(int slot, int row, int column) {
    if (over_) return Move::AfterTheEnd;
    if (slot < 0 || slot >= 3 || !queue_[std::size_t(slot)]) return Move::NoPiece;
    const Rules::Shape& shape = queue_[std::size_t(slot)]->shape();
    if (!Rules::FitsAt(board_, shape, row, column)) return Move::DoesNotFit;
    Rules::Fill(board_, shape, row, column);
    // Cubes count even when their line is cleared at once: a bar of four that completes one row
    // earns 8 + 4 = 12.
    const int points = Rules::Clear(board_, Rules::FullLines(board_)) + shape.cubes;
    // The score label never wraps: it stops at the largest integer.
    score_ = int(std::min<long long>((long long)score_ + points, INT_MAX));
    queue_[std::size_t(slot)].reset();
    ++moves_;
    // The last piece of a queue brings the next three at once.
    if (std::none_of(queue_.begin(), queue_.end(), [](const auto& p) { return p.has_value(); })) DealQueue();
    // Runs after any deal, because an emptied queue has no piece that fits and would end the game.
    CheckOver();
    return Move::Placed;
}

void Replay::DealQueue() {
    auto dealt = Rules::Deal(random_, colours_);
    for (std::size_t i = 0; i < 3; ++i) queue_[i] = dealt[i];
}

void Replay::CheckOver() {
    over_ = std::none_of(queue_.begin(), queue_.end(),
                         [&](const auto& p) { return p && Rules::FitsAnywhere(board_, p->shape()); });
}
