/*
 * Maps a piece family and a variant index to a shape matrix and to the drag limits that suit it.
 * Both lookups switch on the same pair and must agree, since a piece takes its cells from one and
 * its reach from the other. Variants run from 0 to 3; a family with two shapes picks by parity,
 * and a bad index gives a null shape or a tiny drag range.
 */
#include "core/BlockData.h"

// The matrices fill the fields of Shapes by position, so an entry added or moved here needs the
// same change in the struct. The second, {{1, 1}}, is block1x2: one column, two rows.
const BlockData::Shapes& BlockData::shapes() {
    // Built once, on first use, and never written again.
    static const Shapes s{
        {{1}},
        {{1, 1}},
        {{1}, {1}},
        {{1, 1, 1}},
        {{1}, {1}, {1}},
        {{1, 1, 1, 1}},
        {{1}, {1}, {1}, {1}},
        {{1, 1}, {1, 1}},
        {{1, 1}, {1, 0}},
        {{0, 1}, {1, 1}},
        {{1, 0}, {1, 1}},
        {{1, 1}, {0, 1}},
        {{1, 1}, {1, 0}, {1, 0}},
        {{1, 0}, {1, 0}, {1, 1}},
        {{1, 1, 0}, {0, 1, 1}},
        {{1, 0}, {1, 1}, {0, 1}},
        {{0, 1, 1}, {1, 1, 0}},
        {{0, 1}, {1, 1}, {1, 0}},
        {{0, 1, 0}, {1, 1, 1}},
        {{1, 1, 1}, {0, 1, 0}},
        {{0, 1}, {1, 1}, {0, 1}},
        {{1, 0}, {1, 1}, {1, 0}},
    };
    return s;
}

// The pointers lead into the static table and stay valid while pieces hold them. For B2, variants
// 0 and 2 both give block1x2, 1 and 3 give block2x1, and 4 gives null.
const BlockMatrix* BlockData::GetBlock(BlockType blockType, int index) {
    const Shapes& s = shapes();
    bool known = index >= 0 && index <= 3;
    bool even = index % 2 == 0;
    switch (blockType) {
        case BlockType::B1:
            return &s.block1x1;
        case BlockType::O:
            return &s.block2x2;
        case BlockType::B2:
            return known ? (even ? &s.block1x2 : &s.block2x1) : nullptr;
        case BlockType::B3:
            return known ? (even ? &s.block1x3 : &s.block3x1) : nullptr;
        case BlockType::B4:
        case BlockType::B5:
            return known ? (even ? &s.block1x4 : &s.block4x1) : nullptr;
        case BlockType::L:
            return known ? (even ? &s.l_block3x2_1_1 : &s.l_block3x2_2) : nullptr;
        case BlockType::Z: {
            const BlockMatrix* z[] = {&s.z_block2x3_1, &s.z_block3X2_2, &s.z_block3X2_3, &s.z_block3X2_4};
            return known ? z[index] : nullptr;
        }
        case BlockType::T: {
            const BlockMatrix* t[] = {&s.t_block2x3_1, &s.t_block2x3_2, &s.t_block3x2_3, &s.t_block3x2_4};
            return known ? t[index] : nullptr;
        }
        case BlockType::J: {
            const BlockMatrix* j[] = {&s.block2x2_1, &s.block2x2_2, &s.block2x2_3, &s.block2x2_4};
            return known ? j[index] : nullptr;
        }
    }
    return nullptr;
}

// The wider the shape, the lower its limit: a B3 of one column may reach x = 11, one of three
// columns only 8, two columns of 1.5 less.
Vec2 BlockData::GetBlockMaxZX(BlockType blockType, int index) {
    const Vec2 none{0, 0.1f};
    bool known = index >= 0 && index <= 3;
    bool even = index % 2 == 0;
    switch (blockType) {
        case BlockType::B1:
            return {11, 10};
        case BlockType::O:
            return {9, 9};
        case BlockType::J:
            return {9, 9};
        case BlockType::B2:
            return known ? (even ? Vec2{11, 9} : Vec2{9, 10}) : none;
        case BlockType::B3:
            return known ? (even ? Vec2{11, 7} : Vec2{8, 10}) : none;
        case BlockType::B4:
        case BlockType::B5:
            return known ? (even ? Vec2{11, 6} : Vec2{6, 10}) : none;
        case BlockType::L:
            return known ? Vec2{8, 9} : none;
        case BlockType::Z:
            // Parity works here because the even Z shapes are two columns by three rows; for T it
            // is the first two variants, hence its test on index < 2.
            return known ? (even ? Vec2{9, 7} : Vec2{8, 8}) : none;
        case BlockType::T:
            return known ? (index < 2 ? Vec2{9, 7} : Vec2{8, 9}) : none;
    }
    return none;
}
