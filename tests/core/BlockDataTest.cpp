/*
 * Checks the two lookups of the piece catalogue, both keyed by a block type and an index: the
 * matrix of cells a piece fills, and how far it may be dragged. Two tables hold the expected
 * answers, and a loop over each compares them with what the lookups return. A further test
 * compares addresses instead of contents, to show which pieces share one matrix. No game is
 * booted, since the lookups are called on the class itself.
 */
#include <gtest/gtest.h>

#include <set>

#include "core/BlockData.h"

namespace {

struct ShapeCase {
    BlockType type;
    int index;
    // The first index runs along the board's columns and the second along its rows, so B4 with
    // index 1, four lines of one entry, lies along a board row.
    BlockMatrix expected;  // empty: no shape
};

// Written from the catalogue's table: one line per first index, entries along the second.
const ShapeCase kShapes[] = {
    {BlockType::B1, 0, {{1}}},
    {BlockType::B1, 7, {{1}}},
    {BlockType::B2, 0, {{1, 1}}},
    {BlockType::B2, 1, {{1}, {1}}},
    {BlockType::B2, 2, {{1, 1}}},
    {BlockType::B2, 3, {{1}, {1}}},
    {BlockType::B3, 0, {{1, 1, 1}}},
    {BlockType::B3, 1, {{1}, {1}, {1}}},
    {BlockType::B4, 0, {{1, 1, 1, 1}}},
    {BlockType::B4, 3, {{1}, {1}, {1}, {1}}},
    {BlockType::B5, 0, {{1, 1, 1, 1}}},
    {BlockType::B5, 1, {{1}, {1}, {1}, {1}}},
    {BlockType::O, -1, {{1, 1}, {1, 1}}},
    {BlockType::O, 3, {{1, 1}, {1, 1}}},
    {BlockType::L, 0, {{1, 1}, {1, 0}, {1, 0}}},
    {BlockType::L, 1, {{1, 0}, {1, 0}, {1, 1}}},
    {BlockType::L, 2, {{1, 1}, {1, 0}, {1, 0}}},
    {BlockType::Z, 0, {{1, 1, 0}, {0, 1, 1}}},
    {BlockType::Z, 1, {{1, 0}, {1, 1}, {0, 1}}},
    {BlockType::Z, 2, {{0, 1, 1}, {1, 1, 0}}},
    {BlockType::Z, 3, {{0, 1}, {1, 1}, {1, 0}}},
    {BlockType::T, 0, {{0, 1, 0}, {1, 1, 1}}},
    {BlockType::T, 1, {{1, 1, 1}, {0, 1, 0}}},
    {BlockType::T, 2, {{0, 1}, {1, 1}, {0, 1}}},
    {BlockType::T, 3, {{1, 0}, {1, 1}, {1, 0}}},
    {BlockType::J, 0, {{1, 1}, {1, 0}}},
    {BlockType::J, 1, {{0, 1}, {1, 1}}},
    {BlockType::J, 2, {{1, 0}, {1, 1}}},
    {BlockType::J, 3, {{1, 1}, {0, 1}}},
    {BlockType::J, 4, {}},
    {BlockType::B2, -1, {}},
    {BlockType::L, 4, {}},
    {BlockType(10), 0, {}},
    {BlockType(-1), 0, {}},
};

// B1 and O give their shape for an index outside 0 to 3 as well (7 and -1 here), while B2, L and J
// give null for one.
TEST(BlockData, ShapesOfEveryFamilyAndVariant) {
    for (const auto& c : kShapes) {
        SCOPED_TRACE("blockType " + std::to_string(int(c.type)) + " index " + std::to_string(c.index));
        const BlockMatrix* m = BlockData::GetBlock(c.type, c.index);
        if (c.expected.empty()) {
            EXPECT_EQ(m, nullptr);
        } else {
            // Has to stop the test, since the next line dereferences m.
            ASSERT_NE(m, nullptr);
            EXPECT_EQ(*m, c.expected);
        }
    }
}

TEST(BlockData, PiecesShareTheCatalogueMatrices) {
    EXPECT_EQ(BlockData::GetBlock(BlockType::B5, 0), BlockData::GetBlock(BlockType::B4, 0));
    EXPECT_EQ(BlockData::GetBlock(BlockType::L, 2), BlockData::GetBlock(BlockType::L, 0));
    // Every one of the 22 matrices is reachable, each exactly once as an object.
    std::set<const BlockMatrix*> all;
    for (int t = 0; t < 10; ++t)
        for (int i = 0; i < 4; ++i)
            if (auto* m = BlockData::GetBlock(BlockType(t), i)) all.insert(m);
    // One matrix each for B1 and O, two each for B2, B3, B4 and L, four each for Z, T and J, and
    // none new for B5: 2 + 8 + 12 = 22.
    EXPECT_EQ(all.size(), 22u);
}

struct LimitCase {
    BlockType type;
    int index;
    float maxX, maxZ;
};

// A longer side leaves less room: B4 with index 0 spans four rows and has maxZ 6, with index 1
// four columns and maxX 6. An unknown type, or a bad index for B2, B5 or L, gives 0 and 0.1, but J
// with index 4 still gets 9 and 9, though it has no shape.
const LimitCase kLimits[] = {
    {BlockType::B1, 0, 11, 10},  {BlockType::B1, 9, 11, 10},  {BlockType::B2, 0, 11, 9},    {BlockType::B2, 1, 9, 10},
    {BlockType::B2, 4, 0, 0.1f}, {BlockType::B3, 2, 11, 7},   {BlockType::B3, 3, 8, 10},    {BlockType::B4, 0, 11, 6},
    {BlockType::B4, 1, 6, 10},   {BlockType::B5, 1, 6, 10},   {BlockType::B5, -2, 0, 0.1f}, {BlockType::O, 0, 9, 9},
    {BlockType::O, 12, 9, 9},    {BlockType::L, 3, 8, 9},     {BlockType::L, 4, 0, 0.1f},   {BlockType::Z, 0, 9, 7},
    {BlockType::Z, 1, 8, 8},     {BlockType::Z, 2, 9, 7},     {BlockType::Z, 3, 8, 8},      {BlockType::T, 0, 9, 7},
    {BlockType::T, 1, 9, 7},     {BlockType::T, 2, 8, 9},     {BlockType::T, 3, 8, 9},      {BlockType::J, 2, 9, 9},
    {BlockType::J, 4, 9, 9},     {BlockType(10), 0, 0, 0.1f}, {BlockType(42), 7, 0, 0.1f},
};

TEST(BlockData, DragLimitsOfEveryFamilyAndVariant) {
    for (const auto& c : kLimits) {
        SCOPED_TRACE("blockType " + std::to_string(int(c.type)) + " index " + std::to_string(c.index));
        Vec2 v = BlockData::GetBlockMaxZX(c.type, c.index);
        EXPECT_FLOAT_EQ(v.x, c.maxX);
        // The limit along z travels in the y member of the Vec2.
        EXPECT_FLOAT_EQ(v.y, c.maxZ);
    }
}

}  // namespace
