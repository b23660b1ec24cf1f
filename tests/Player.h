#pragma once

#include <string>

#include "core/BlockMoveMent.h"
#include "core/BlockSeter.h"
#include "core/GamePlay.h"
#include "core/Rules.h"
#include "tests/Pointer.h"

// A simple player for whole games: it drops the queued piece that completes the most lines
// (the first fit on ties), dragging it as a player would.
struct Player {
    Pointer ptr;
    // The last drop: the piece's queue slot (its name) and the origin cell it went to.
    int lastSlot = -1, lastRow = 0, lastColumn = 0;

    // A piece's shape as the rules know it, or none.
    static const Rules::Shape* ShapeOf(const BlockSeter* piece) {
        return piece && piece->blockArray ? Rules::ShapeOf(int(piece->blockType), piece->blockIndex) : nullptr;
    }

    // Lines a piece would complete with its origin cell at (row, column).
    static int LinesCompleted(const Rules::Board& board, const Rules::Shape& shape, int row, int column) {
        Rules::Board after = board;
        Rules::Fill(after, shape, row, column);
        return Rules::FullLines(after).Count();
    }

    // One drop and the frames after it (lines clear, the queue fills again). False when no
    // queued piece fits.
    bool PlaceBest(int framesAfter = 45) {
        GamePlay& gp = *GamePlay::I();
        SceneObject* best = nullptr;
        int bestRow = 0, bestColumn = 0, bestLines = -1;
        for (SceneObject* piece : gp.blockQList) {
            auto* move = piece->GetComponent<BlockMoveMent>();
            const Rules::Shape* shape = move ? ShapeOf(move->blockSeter) : nullptr;
            if (!shape) continue;
            for (int row = 0; row < 8; ++row)
                for (int column = 0; column < 8; ++column) {
                    if (!Rules::FitsAt(gp.gamePlayBoard, *shape, row, column)) continue;
                    int lines = LinesCompleted(gp.gamePlayBoard, *shape, row, column);
                    if (lines > bestLines) {
                        best = piece;
                        bestRow = row;
                        bestColumn = column;
                        bestLines = lines;
                    }
                }
        }
        if (!best) return false;
        lastSlot = std::stoi(best->name);
        lastRow = bestRow;
        lastColumn = bestColumn;
        ptr.Place(*best, bestRow, bestColumn);
        for (int i = 0; i < framesAfter; ++i) ptr.e.Frame(1.f / 60.f);
        return true;
    }
};
