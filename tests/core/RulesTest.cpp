// The rules without a scene: tables of boards, shapes and cells, each checked in microseconds.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "core/BlockData.h"
#include "core/Replay.h"
#include "core/Rules.h"

namespace {

// A board drawn row by row: '.' free, '#' filled, 'x' blocked; rows not given are free.
Rules::Board Drawn(std::initializer_list<const char*> rows) {
    // Cells start at 0, so an empty string passes over a row and a short one leaves its tail free.
    // More than eight rows would write past the board.
    Rules::Board b{};
    int r = 0;
    for (const char* row : rows) {
        // Stops at the string's end or at the eighth column; a character other than '#' or 'x'
        // counts as free.
        for (int c = 0; c < 8 && row[c]; ++c) b[size_t(r)][size_t(c)] = row[c] == '#' ? 1 : row[c] == 'x' ? 2 : 0;
        ++r;
    }
    return b;
}

// The way back from Drawn, for failure messages: a value other than 1 or 2 shows as free.
std::string Show(const Rules::Board& b) {
    std::string s;
    for (auto& row : b) {
        for (int cell : row) s += cell == 1 ? '#' : cell == 2 ? 'x' : '.';
        s += '\n';
    }
    return s;
}

const char* const kFull = "########";

TEST(Rules, TheCatalogueGivesBlockDatasShapesForEveryFamilyAndIndex) {
    // Both ranges start below zero, so the two sources must also agree on which pairs have no
    // shape.
    for (int family = -1; family <= 11; ++family)
        for (int variant = -2; variant <= 5; ++variant) {
            SCOPED_TRACE("family " + std::to_string(family) + ", variant " + std::to_string(variant));
            const BlockMatrix* m = BlockData::GetBlock(BlockType(family), variant);
            const Rules::Shape* s = Rules::ShapeOf(family, variant);
            ASSERT_EQ(m != nullptr, s != nullptr);
            if (!m) continue;
            // Fatal on purpose: the loops below index BlockData's matrix with the catalogue's
            // width and height, and a wrong size would read outside it.
            ASSERT_EQ(SizeX(*m), s->width);
            ASSERT_EQ(SizeY(*m), s->height);
            int cubes = 0;
            for (int a = 0; a < s->width; ++a)
                for (int b = 0; b < s->height; ++b) {
                    EXPECT_EQ((*m)[size_t(a)][size_t(b)] != 0, s->At(a, b)) << "cell [" << a << "][" << b << "]";
                    cubes += s->At(a, b);
                }
            // The stored count is checked against the cells themselves because a placed piece
            // scores by it.
            EXPECT_EQ(cubes, s->cubes);
        }
}

// The two questions differ only on blocked cells: a placement is refused there, while the
// game-over check looks past them.
TEST(Rules, FitAtACellInBothMeanings) {
    struct Case {
        const char* what;
        Rules::Board board;
        int family, variant, row, column;
        bool placement, gameOver;
    };
    const Rules::Board empty{};
    // Row and column name the cell under the shape's [0][0]. A bar of three from row 5 covers rows
    // 5, 6 and 7; from row 6 it would need a row 8. In the L's case the filled cell (3, 5) lies
    // one row below the origin (2, 5), so moving the piece up to row 1 frees it.
    const Case cases[] = {
        {"a bar of three down the rows, to the last row", empty, 2, 0, 5, 0, true, true},
        {"a bar of three down the rows, one row too far", empty, 2, 0, 6, 0, false, false},
        {"a bar of three along the columns from column 6", empty, 2, 1, 0, 6, false, false},
        {"the square in the far corner (bounds inclusive)", empty, 5, 0, 6, 6, true, true},
        {"the square one past the far corner", empty, 5, 0, 7, 7, false, false},
        {"a negative row", empty, 0, 0, -1, 0, false, false},
        {"a negative column", empty, 0, 0, 0, -1, false, false},
        {"a cube on a filled cell", Drawn({"#"}), 0, 0, 0, 0, false, false},
        {"a cube on a blocked cell (the tutorial's)", Drawn({"x"}), 0, 0, 0, 0, false, true},
        {"a corner whose empty cell lies over a filled one", Drawn({"", ".#"}), 9, 0, 0, 0, true, true},
        {"the same corner where its cube lies on it", Drawn({"", "#"}), 9, 0, 0, 0, false, false},
        {"an L whose cube lies on (row 3, column 5)", Drawn({"", "", "", ".....#"}), 6, 0, 2, 5, false, false},
        {"the same L one row up", Drawn({"", "", "", ".....#"}), 6, 0, 1, 5, true, true},
    };
    for (const Case& c : cases) {
        // No null check here, so each case must name a family and variant that the catalogue
        // holds.
        const Rules::Shape& s = *Rules::ShapeOf(c.family, c.variant);
        EXPECT_EQ(Rules::FitsAt(c.board, s, c.row, c.column), c.placement) << c.what << "\n" << Show(c.board);
        EXPECT_EQ(Rules::FitsAtForGameOver(c.board, s, c.row, c.column), c.gameOver) << c.what << "\n" << Show(c.board);
    }
}

TEST(Rules, FitsAnywhere) {
    struct Case {
        const char* what;
        Rules::Board board;
        int family, variant;
        bool fits;
    };
    // The only free cell is (7, 7), enough for one cube and for nothing larger.
    const Rules::Board allButOne = Drawn({kFull, kFull, kFull, kFull, kFull, kFull, kFull, "#######."});
    const Case cases[] = {
        {"a single cube in the one free cell", allButOne, 0, 0, true},
        {"a bar of two where one cell is free", allButOne, 1, 0, false},
        {"the square on an empty board", Rules::Board{}, 5, 0, true},
        {"a bar of four along the columns, free only in the far four",
         Drawn({kFull, kFull, kFull, kFull, kFull, kFull, kFull, "####...."}), 3, 1, true},
        {"a bar of four down the rows, only three rows free",
         Drawn({kFull, kFull, kFull, kFull, kFull, "#######.", "#######.", "#######."}), 3, 0, false},
        // Blocked cells do not stand in the way of the game-over search (only the tutorial has them).
        {"a single cube on a board of blocked cells",
         Drawn({"xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "xxxxxxxx"}), 0, 0,
         true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Rules::FitsAnywhere(c.board, *Rules::ShapeOf(c.family, c.variant)), c.fits) << c.what << "\n"
                                                                                              << Show(c.board);
}

TEST(Rules, FullLinesClearAndScore) {
    struct Case {
        const char* what;
        Rules::Board board;
        unsigned rows, columns;
        int points;
        Rules::Board after;
    };
    Rules::Board column5{};
    for (auto& row : column5) row[5] = 1;
    Rules::Board rowAndColumn = column5;
    rowAndColumn[3].fill(1);
    rowAndColumn[0][0] = 1;  // a cube of no full line stays
    Rules::Board leftOfRowAndColumn{};
    leftOfRowAndColumn[0][0] = 1;
    const Case cases[] = {
        {"no full line", Drawn({"#######.", "#"}), 0, 0, 0, Drawn({"#######.", "#"})},
        {"row 3 only", Drawn({"", "", "", kFull, "#"}), 1u << 3, 0, 8, Drawn({"", "", "", "", "#"})},
        {"row 3 and column 5, crossing at (3, 5)", rowAndColumn, 1u << 3, 1u << 5, 16, leftOfRowAndColumn},
        {"two rows and two columns", Drawn({kFull, kFull, "##", "##", "##", "##", "##", "##"}), 3u, 3u, 32,
         Rules::Board{}},
        {"a blocked cell never completes a line", Drawn({"###x####"}), 0, 0, 0, Drawn({"###x####"})},
        {"a full board: every line", Drawn({kFull, kFull, kFull, kFull, kFull, kFull, kFull, kFull}), 255u, 255u, 128,
         Rules::Board{}},
    };
    for (const Case& c : cases) {
        // Clear changes the board it is given, so it works on a copy.
        Rules::Board b = c.board;
        // Rows and columns are both found before anything is cleared; emptying a row first would
        // break the columns that cross it.
        Rules::Lines lines = Rules::FullLines(b);
        EXPECT_EQ(lines.rows, c.rows) << c.what;
        EXPECT_EQ(lines.columns, c.columns) << c.what;
        EXPECT_EQ(Rules::Clear(b, lines), c.points) << c.what;
        EXPECT_EQ(b, c.after) << c.what << "\n" << Show(b);
    }
}

// A game of the rules alone, on a seed whose deal is written out first.
TEST(Replay, MovesThatAreRefusedChangeNothing) {
    // The table below leans on this seed's deal: a piece whose empty cell lies over a cube can
    // still fit, so another seed could make the last case a legal move.
    Replay game(11);
    ASSERT_FALSE(game.over());
    // Copied before the move, because placing the piece empties its slot.
    const Rules::Piece first = *game.queue()[0];
    const Rules::Shape& s = first.shape();
    const int cubes = s.cubes;
    ASSERT_EQ(game.Place(0, 0, 0), Replay::Move::Placed);
    // Just the cubes: the first piece on an empty board completes no line.
    EXPECT_EQ(game.score(), cubes);
    const Rules::Board afterOne = game.board();

    struct Case {
        const char* what;
        int slot, row, column;
        Replay::Move answer;
    };
    const Case cases[] = {
        {"the slot just played", 0, 4, 4, Replay::Move::NoPiece},
        {"a slot past the queue", 3, 4, 4, Replay::Move::NoPiece},
        {"a negative slot", -1, 4, 4, Replay::Move::NoPiece},
        {"a cell off the board", 1, 8, 0, Replay::Move::DoesNotFit},
        {"a negative cell", 1, 0, -1, Replay::Move::DoesNotFit},
        {"on the cubes of the first piece", 1, 0, 0, Replay::Move::DoesNotFit},
    };
    // All the cases run on the same game, so a change left by one refusal would also show in those
    // after it.
    for (const Case& c : cases) {
        EXPECT_EQ(game.Place(c.slot, c.row, c.column), c.answer) << c.what;
        EXPECT_EQ(game.board(), afterOne) << c.what;
        EXPECT_EQ(game.score(), cubes) << c.what;
        EXPECT_EQ(game.moves(), 1) << c.what;
    }
}

TEST(Replay, TheLastPieceOfAQueueDealsThreeMoreAndTheEndRefusesEveryMove) {
    Replay game(5);
    int queues = 1;
    while (!game.over()) {
        bool placed = false;
        // Takes the first fit by slot, then row by row: cell 13 is row 1, column 5. Refused tries
        // leave the game as it was, so each pass makes exactly one move.
        for (int slot = 0; slot < 3 && !placed; ++slot)
            for (int cell = 0; cell < 64 && !placed; ++cell)
                placed = game.Place(slot, cell / 8, cell % 8) == Replay::Move::Placed;
        // Without this stop, a game that is stuck but not over would loop forever.
        ASSERT_TRUE(placed) << "a game not over has a move";
        int left = 0;
        for (auto& p : game.queue()) left += p.has_value();
        // A move takes one piece out, so three left afterwards means that the queue was dealt
        // anew.
        if (left == 3) ++queues;
        // The new deal comes within the same Place call, so the queue is never seen empty.
        ASSERT_TRUE(left > 0);
    }
    EXPECT_GT(queues, 2);
    for (auto& p : game.queue()) {
        if (p) {
            EXPECT_FALSE(Rules::FitsAnywhere(game.board(), p->shape()));
        }
    }
    const Rules::Board end = game.board();
    // The end is answered before the slot or the cell is looked at, so an empty slot gives
    // AfterTheEnd too, not NoPiece.
    for (int slot = 0; slot < 3; ++slot)
        for (int cell = 0; cell < 64; ++cell)
            ASSERT_EQ(game.Place(slot, cell / 8, cell % 8), Replay::Move::AfterTheEnd);
    EXPECT_EQ(game.board(), end);
}

// The rules are shared with the score service, which must not need the engine: the module reads
// only the standard library and the engine's header-only random generator, which itself reads
// only the standard library.
TEST(Rules, TheModuleIncludesOnlyTheStandardLibraryAndTheGenerator) {
    namespace fs = std::filesystem;
    // Group 1 is the opening bracket or quote, group 2 the path. An include behind comment slashes
    // does not match.
    const std::regex include(R"(^\s*#\s*include\s*([<"])([^">]+)[">])");
    // Every project header allowed here has its own entry, so what it includes in turn is checked
    // as well.
    const std::pair<const char*, std::vector<std::string>> files[] = {
        {"core/Rules.h", {}},
        {"core/Rules.cpp", {"core/Rules.h", "platform/math/Random.h"}},
        {"core/Replay.h", {"core/Rules.h", "platform/math/Random.h"}},
        {"core/Replay.cpp", {"core/Replay.h"}},
        {"platform/math/Random.h", {}},
    };
    for (auto& [file, allowed] : files) {
        std::ifstream in(fs::path(TESSALINE_SOURCE_DIR) / file);
        // A file that did not open would yield no lines and pass unnoticed.
        ASSERT_TRUE(in) << file;
        std::string line;
        for (int n = 1; std::getline(in, line); ++n) {
            std::smatch m;
            if (!std::regex_search(line, m, include)) continue;
            if (m[1] == "<") {
                // The standard library's headers have no extension and no folder.
                EXPECT_EQ(m[2].str().find_first_of("./"), std::string::npos)
                    << file << ":" << n << " includes " << m[2];
                continue;
            }
            // Compared as written, so a quoted include must spell the full path from the source
            // folder.
            EXPECT_NE(std::find(allowed.begin(), allowed.end(), m[2].str()), allowed.end())
                << file << ":" << n << " includes " << m[2];
        }
    }
}

}  // namespace
