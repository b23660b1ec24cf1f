#pragma once

#include <vector>

#include "platform/math/Math.h"

enum class BlockType { B1 = 0, B2 = 1, B3 = 2, B4 = 3, B5 = 4, O = 5, L = 6, Z = 7, T = 8, J = 9 };

// A piece's shape: m[a][b], a along the board's columns (world x), b along its rows (world z).
using BlockMatrix = std::vector<std::vector<int>>;

// The catalogue of piece shapes and their drag limits, shared by every piece.
class BlockData {
public:
    // The shape of a family's variant, or none. Pieces keep the returned matrix itself.
    static const BlockMatrix* GetBlock(BlockType blockType, int index);
    // (maxX, maxZ): the upper limits of the pointer while the piece is held.
    static Vec2 GetBlockMaxZX(BlockType blockType, int index);

    struct Shapes {
        BlockMatrix block1x1, block1x2, block2x1, block1x3, block3x1, block1x4, block4x1, block2x2;
        BlockMatrix block2x2_1, block2x2_2, block2x2_3, block2x2_4;
        BlockMatrix l_block3x2_1_1, l_block3x2_2;
        BlockMatrix z_block2x3_1, z_block3X2_2, z_block3X2_3, z_block3X2_4;
        BlockMatrix t_block2x3_1, t_block2x3_2, t_block3x2_3, t_block3x2_4;
    };
    static const Shapes& shapes();
};

inline int SizeX(const BlockMatrix& m) { return int(m.size()); }
inline int SizeY(const BlockMatrix& m) { return m.empty() ? 0 : int(m[0].size()); }
