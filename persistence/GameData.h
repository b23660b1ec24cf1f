#pragma once

#include <cstddef>
#include <optional>
#include <string>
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

    // Compact JSON, keys in the file's order, without the final line feed.
    std::string ToText() const;

    // The record in `text`, or none when the text is not one the game could have written: any
    // key missing or of the wrong type, a score below zero, not exactly 64 cells, a cell neither free nor filled, a
    // material number outside a table of `materialCount` entries, or a piece whose shape is not
    // the catalogue's. `why` then says what is wrong.
    static std::optional<GameData> FromText(const std::string& text, size_t materialCount, std::string& error);
};
