#pragma once

#include <cstdint>

// The one source of random draws. Seeded, so that the same seed gives the same game.
// A small PCG generator: its output is the same on every platform and library.
class Random {
public:
    explicit Random(uint64_t seed = 0x853c49e6748fea9bULL) { Seed(seed); }
    void Seed(uint64_t seed) {
        state_ = 0;
        Next();
        state_ += seed;
        Next();
    }
    uint32_t Next() {
        uint64_t old = state_;
        state_ = old * kMultiplier + kIncrement;
        uint32_t xorshifted = uint32_t(((old >> 18u) ^ old) >> 27u);
        uint32_t rot = uint32_t(old >> 59u);
        return (xorshifted >> rot) | (xorshifted << ((-rot) & 31));
    }
    // The seed whose stream goes on exactly as this one goes on from here: Random(SeedToContinue())
    // draws what this generator would draw next. A game handed such a seed deals as it always did.
    uint64_t SeedToContinue() const {
        // Seed(s) leaves the state at (kIncrement + s) * kMultiplier + kIncrement; solved for s.
        uint64_t inverse = kMultiplier;  // Newton's steps: each doubles the correct low bits
        for (int i = 0; i < 5; ++i) inverse *= 2 - kMultiplier * inverse;
        return (state_ - kIncrement) * inverse - kIncrement;
    }
    // Uniform integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
    int Range(int minInclusive, int maxExclusive) {
        if (maxExclusive <= minInclusive) return minInclusive;
        uint32_t span = uint32_t(maxExclusive - minInclusive);
        uint32_t limit = UINT32_MAX - UINT32_MAX % span;  // no modulo bias
        uint32_t r;
        do r = Next();
        while (r >= limit);
        return minInclusive + int(r % span);
    }
    // Uniform float in [0, 1).
    float Value() { return (Next() >> 8) * (1.0f / 16777216.0f); }
    float Range(float a, float b) { return a + (b - a) * Value(); }

private:
    static constexpr uint64_t kMultiplier = 6364136223846793005ULL, kIncrement = 1442695040888963407ULL;
    uint64_t state_ = 0;
};
