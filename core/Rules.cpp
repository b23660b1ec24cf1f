/*
 * Works out shapes, fits, line clears and deals on a board that the caller owns; the only data
 * kept here is a constant catalogue built at compile time. A placement goes through FitsAt, Fill,
 * FullLines and Clear in that order, since Fill tests no cell and the lines must be found with the
 * new cubes in place. Deal draws only indices, which ShapeOf later turns into pointers to shared
 * catalogue entries.
 */
#include "core/Rules.h"

#include <bit>
#include <cstddef>

#include "platform/math/Random.h"

namespace {

using Shape = Rules::Shape;

// Rows of a shape's table, one string per first index, '1' where a cube is.
template <std::size_t N>
constexpr Shape Make(const char* const (&lines)[N]) {
    // The mask has four bits per string, so a table may have at most four strings of at most four
    // characters. {"11", "10"} sets bits 0, 1 and 4: width 2, height 2, three cubes.
    Shape s;
    s.width = int(N);
    for (std::size_t a = 0; a < N; ++a) {
        int b = 0;
        for (const char* p = lines[a]; *p; ++p, ++b)
            if (*p == '1') s.cells |= uint16_t(1u << (a * 4 + std::size_t(b)));
        // The last string decides the height, so all strings of a table must be equally long.
        s.height = b;
    }
    s.cubes = std::popcount(unsigned(s.cells));
    return s;
}

// A string runs along the board's rows, so block1x2 is one column wide and two rows tall.
constexpr Shape block1x1 = Make({"1"});
constexpr Shape block1x2 = Make({"11"});
constexpr Shape block2x1 = Make({"1", "1"});
constexpr Shape block1x3 = Make({"111"});
constexpr Shape block3x1 = Make({"1", "1", "1"});
constexpr Shape block1x4 = Make({"1111"});
constexpr Shape block4x1 = Make({"1", "1", "1", "1"});
constexpr Shape block2x2 = Make({"11", "11"});
constexpr Shape block2x2_1 = Make({"11", "10"});
constexpr Shape block2x2_2 = Make({"01", "11"});
constexpr Shape block2x2_3 = Make({"10", "11"});
constexpr Shape block2x2_4 = Make({"11", "01"});
constexpr Shape l_block3x2_1_1 = Make({"11", "10", "10"});
constexpr Shape l_block3x2_2 = Make({"10", "10", "11"});
constexpr Shape z_block2x3_1 = Make({"110", "011"});
constexpr Shape z_block3X2_2 = Make({"10", "11", "01"});
constexpr Shape z_block3X2_3 = Make({"011", "110"});
constexpr Shape z_block3X2_4 = Make({"01", "11", "10"});
constexpr Shape t_block2x3_1 = Make({"010", "111"});
constexpr Shape t_block2x3_2 = Make({"111", "010"});
constexpr Shape t_block3x2_3 = Make({"01", "11", "01"});
constexpr Shape t_block3x2_4 = Make({"10", "11", "10"});

// Per family its four variants; families that ignore the variant answer any index.
constexpr const Shape* kCatalogue[Rules::kFamilies][4] = {
    {&block1x1, &block1x1, &block1x1, &block1x1},
    {&block1x2, &block2x1, &block1x2, &block2x1},
    {&block1x3, &block3x1, &block1x3, &block3x1},
    {&block1x4, &block4x1, &block1x4, &block4x1},
    {&block1x4, &block4x1, &block1x4, &block4x1},  // B5: a bar of four as well
    {&block2x2, &block2x2, &block2x2, &block2x2},
    {&l_block3x2_1_1, &l_block3x2_2, &l_block3x2_1_1, &l_block3x2_2},
    {&z_block2x3_1, &z_block3X2_2, &z_block3X2_3, &z_block3X2_4},
    {&t_block2x3_1, &t_block2x3_2, &t_block3x2_3, &t_block3x2_4},
    {&block2x2_1, &block2x2_2, &block2x2_3, &block2x2_4},
};
// Indices into kCatalogue of the two families whose four entries are all the same shape.
constexpr int kSingle = 0, kSquare = 5;

// The caller's predicate says which cell values stand in the way, so both kinds of fit share one
// bounds check and one walk over the cubes.
template <class Blocks>
bool Fits(const Rules::Board& board, const Shape& shape, int row, int column, Blocks blocks) {
    // Must come before the loop, which indexes the board unchecked. A shape 3 wide fits at column
    // 5 (5 + 3 = 8) but not at column 6.
    if (row < 0 || column < 0 || column + shape.width > Rules::kSize || row + shape.height > Rules::kSize) return false;
    for (int a = 0; a < shape.width; ++a)
        for (int b = 0; b < shape.height; ++b)
            if (shape.At(a, b) && blocks(board[std::size_t(row + b)][std::size_t(column + a)])) return false;
    return true;
}

}  // namespace

const Rules::Shape* Rules::ShapeOf(int family, int variant) {
    if (family < 0 || family >= kFamilies) return nullptr;
    // Answered before the variant is checked, so these two families accept even a variant outside
    // 0 to 3.
    if (family == kSingle || family == kSquare) return kCatalogue[family][0];
    if (variant < 0 || variant >= 4) return nullptr;
    return kCatalogue[family][variant];
}

bool Rules::FitsAt(const Board& board, const Shape& shape, int row, int column) {
    return Fits(board, shape, row, column, [](int cell) { return cell > kFree; });
}

bool Rules::FitsAtForGameOver(const Board& board, const Shape& shape, int row, int column) {
    return Fits(board, shape, row, column, [](int cell) { return cell == kFilled; });
}

bool Rules::FitsAnywhere(const Board& board, const Shape& shape) {
    // The bounds stop at the last origin that keeps the shape inside: column 4 for a width of 4.
    for (int column = 0; column <= kSize - shape.width; ++column)
        for (int row = 0; row <= kSize - shape.height; ++row)
            if (FitsAtForGameOver(board, shape, row, column)) return true;
    return false;
}

int Rules::Lines::Count() const { return std::popcount(rows) + std::popcount(columns); }

Rules::Lines Rules::FullLines(const Board& board) {
    Lines lines;
    for (int i = 0; i < kSize; ++i) {
        int inColumn = 0, inRow = 0;
        for (int k = 0; k < kSize; ++k) {
            // The comparison adds 0 or 1, so one pass over k counts column i and row i together.
            inColumn += board[std::size_t(k)][std::size_t(i)] == kFilled;
            inRow += board[std::size_t(i)][std::size_t(k)] == kFilled;
        }
        if (inColumn == kSize) lines.columns |= 1u << i;
        if (inRow == kSize) lines.rows |= 1u << i;
    }
    return lines;
}

int Rules::Clear(Board& board, Lines lines) {
    for (int i = 0; i < kSize; ++i)
        for (int k = 0; k < kSize; ++k) {
            // The shift binds tighter than the &, so this tests bit i of the mask.
            if (lines.columns >> i & 1u) board[std::size_t(k)][std::size_t(i)] = kFree;
            if (lines.rows >> i & 1u) board[std::size_t(i)][std::size_t(k)] = kFree;
        }
    // Points come from the lines, not the cells emptied: a crossing row and column empty 15 cells
    // but earn 16.
    return kPointsPerLine * lines.Count();
}

void Rules::Fill(Board& board, const Shape& shape, int row, int column) {
    for (int a = 0; a < shape.width; ++a)
        for (int b = 0; b < shape.height; ++b)
            if (shape.At(a, b)) board[std::size_t(row + b)][std::size_t(column + a)] = kFilled;
}

std::array<Rules::Piece, 3> Rules::Deal(Random& random, int colours) {
    std::array<Piece, 3> queue;
    for (Piece& p : queue) {
        // The order and number of draws decide what a seed deals. The variant is drawn even for
        // families that ignore it; skipping it would shift every later draw.
        p.family = random.Range(0, kFamilies);
        p.variant = random.Range(0, kVariants);
        // The game draws the colour only when it has cube templates to draw from.
        p.colour = colours > 0 ? random.Range(0, colours) : 0;
    }
    return queue;
}
