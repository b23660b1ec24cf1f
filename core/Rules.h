#pragma once

#include <array>
#include <cstdint>

class Random;

// The puzzle's rules with nothing of the scene: the board grid, the shapes, the fit of a shape at
// a cell, full lines, the clear and its points, and the deal. The game's components, the tests'
// player and the score service's replay all play by these, so what one of them calls a fit or a
// point the others do too. Only the standard library and the game's one random generator.
class Rules {
public:
    static constexpr int kSize = 8;
    // [row][column]: 0 free, 1 filled, 2 blocked. Only the tutorial writes 2.
    using Board = std::array<std::array<int, kSize>, kSize>;
    static constexpr int kFree = 0, kFilled = 1, kBlocked = 2;
    static constexpr int kFamilies = 10, kVariants = 4;
    static constexpr int kPointsPerLine = 8;
    // Every theme has this many cube colours; one is drawn for each piece dealt, from the same
    // stream as the shapes, so the count is part of the deal.
    static constexpr int kCubeColours = 6;

    // A piece's shape: cell [a][b], a along the board's columns, b along its rows. Placed with its
    // origin on (row, column), cell [a][b] covers (row + b, column + a).
    struct Shape {
        int width = 0, height = 0;  // columns (first index), rows (second index)
        uint16_t cells = 0;         // bit a * 4 + b
        int cubes = 0;
        bool At(int a, int b) const { return (cells >> (a * 4 + b)) & 1u; }
    };

    // The catalogue: the shape of a family's variant, or none (the same answers as BlockData's).
    static const Shape* ShapeOf(int family, int variant);

    // Fit for a placement: inside the board, and every cube on a free cell. A blocked cell refuses
    // a piece like a filled one.
    static bool FitsAt(const Board& board, const Shape& shape, int row, int column);
    // Fit for the game-over search: only filled cells (1) stand in the way. Blocked cells exist
    // only in the tutorial, which never runs that search, so in a real game both fits agree.
    static bool FitsAtForGameOver(const Board& board, const Shape& shape, int row, int column);
    // Whether the shape has an origin cell where it fits, by the game-over meaning.
    static bool FitsAnywhere(const Board& board, const Shape& shape);

    // The full lines: a bit per row and per column whose 8 cells all hold exactly 1 (a blocked
    // cell never completes a line).
    struct Lines {
        unsigned rows = 0, columns = 0;
        int Count() const;
    };
    static Lines FullLines(const Board& board);
    // Empties the cells of the lines; a cell where a row and a column cross goes once but counts
    // in both. Returns the points: 8 a line.
    static int Clear(Board& board, Lines lines);
    // Writes the shape's cubes as filled cells. The caller has checked the fit.
    static void Fill(Board& board, const Shape& shape, int row, int column);

    // One dealt piece: family, variant and the index of its cube colour.
    struct Piece {
        int family = 0, variant = 0, colour = 0;
        const Shape& shape() const { return *ShapeOf(family, variant); }
    };
    // The next queue of three, drawn as the game draws it: per slot the family, the variant, then
    // the colour among `colours` (none drawn when there are none).
    static std::array<Piece, 3> Deal(Random& random, int colours = kCubeColours);
};
