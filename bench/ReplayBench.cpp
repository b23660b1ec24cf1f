// The score service's proof of a score: replaying a game's moves with the rules alone.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/Replay.h"

namespace {

struct Move {
    int slot, row, column;
};

// A game played to its end by the drop that clears the most lines (the first on ties).
std::vector<Move> PlayOut(uint64_t seed) {
    std::vector<Move> moves;
    Replay game(seed);
    while (!game.over()) {
        Move best{-1, 0, 0};
        int bestLines = -1;
        for (int slot = 0; slot < 3; ++slot) {
            if (!game.queue()[size_t(slot)]) continue;
            const Rules::Shape& s = game.queue()[size_t(slot)]->shape();
            for (int cell = 0; cell < 64; ++cell) {
                if (!Rules::FitsAt(game.board(), s, cell / 8, cell % 8)) continue;
                Rules::Board b = game.board();
                Rules::Fill(b, s, cell / 8, cell % 8);
                int lines = Rules::FullLines(b).Count();
                if (lines > bestLines) best = {slot, cell / 8, cell % 8}, bestLines = lines;
            }
        }
        game.Place(best.slot, best.row, best.column);
        moves.push_back(best);
    }
    return moves;
}

// Whole games of many seeds: the time of one move.
void ReplayPerMove(benchmark::State& state) {
    std::vector<std::pair<uint64_t, std::vector<Move>>> games;
    size_t moves = 0;
    for (uint64_t seed = 1; seed <= 64; ++seed) {
        games.push_back({seed, PlayOut(seed)});
        moves += games.back().second.size();
    }
    for (auto _ : state)
        for (auto& [seed, ms] : games) {
            Replay r(seed);
            for (const Move& m : ms) r.Place(m.slot, m.row, m.column);
            benchmark::DoNotOptimize(r.score());
        }
    state.counters["moves"] = double(moves);
    state.SetItemsProcessed(int64_t(state.iterations() * moves));
}
BENCHMARK(ReplayPerMove)->Unit(benchmark::kMicrosecond);

// The first 200 moves of the longest game found: one long submission.
void Replay200Moves(benchmark::State& state) {
    std::vector<Move> longest;
    uint64_t seedOfLongest = 0;
    for (uint64_t seed = 1; seed <= 400 && longest.size() < 200; ++seed) {
        auto ms = PlayOut(seed);
        if (ms.size() > longest.size()) longest = ms, seedOfLongest = seed;
    }
    const size_t n = std::min<size_t>(200, longest.size());
    for (auto _ : state) {
        Replay r(seedOfLongest);
        for (size_t i = 0; i < n; ++i) r.Place(longest[i].slot, longest[i].row, longest[i].column);
        benchmark::DoNotOptimize(r.score());
    }
    state.counters["moves"] = double(n);
}
BENCHMARK(Replay200Moves)->Unit(benchmark::kMicrosecond);

}  // namespace
