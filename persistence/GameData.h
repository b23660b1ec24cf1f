#pragma once

#include <vector>

// The saved game's records, as the file holds them.
struct BlockSaveData {
    int blockStatus = 0;
    int materialID = 0;
};

struct QBlockData {
    int blockType = 0;
    int blockIndex = 0;
    std::vector<int> blockArray;
    int materialId = 0;
    int sizeX = 0;
    int sizeY = 0;
};

struct GameData {
    std::vector<BlockSaveData> blockData;
    std::vector<QBlockData> qBlockData;
    int score = 0;
};
