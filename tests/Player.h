#pragma once

#include <string>

#include "core/BlockMoveMent.h"
#include "core/BlockSeter.h"
#include "core/GamePlay.h"
#include "tests/Pointer.h"

// A simple player for whole games: it drops the queued piece that completes the most lines
// (the first fit on ties), dragging it as a player would.
struct Player {
    Pointer ptr;
    // The last drop: the piece's queue slot (its name) and the origin cell it went to.
    int lastSlot = -1, lastRow = 0, lastColumn = 0;

    // Lines a piece would complete with its origin cell at (row, column).
    static int LinesCompleted(const Grid8<int>& board, const BlockMatrix& m, int row, int column) {
        Grid8<int> b = board;
        for (int i = 0; i < SizeX(m); ++i)
            for (int k = 0; k < SizeY(m); ++k)
                if (m[size_t(i)][size_t(k)]) b[size_t(row + k)][size_t(column + i)] = 1;
        int lines = 0;
        for (int r = 0; r < 8; ++r) {
            bool full = true;
            for (int c = 0; c < 8; ++c) full = full && b[size_t(r)][size_t(c)] > 0;
            lines += full;
        }
        for (int c = 0; c < 8; ++c) {
            bool full = true;
            for (int r = 0; r < 8; ++r) full = full && b[size_t(r)][size_t(c)] > 0;
            lines += full;
        }
        return lines;
    }

    // One drop and the frames after it (lines clear, the queue fills again). False when no
    // queued piece fits.
    bool PlaceBest(int framesAfter = 45) {
        GamePlay& gp = *GamePlay::I();
        SceneObject* best = nullptr;
        int bestRow = 0, bestColumn = 0, bestLines = -1;
        for (SceneObject* piece : gp.blockQList) {
            auto* move = piece->GetComponent<BlockMoveMent>();
            if (!move || !move->blockSeter || !move->blockSeter->blockArray) continue;
            for (int row = 0; row < 8; ++row)
                for (int column = 0; column < 8; ++column) {
                    if (!move->CheckObjSetOnBoard(column, row)) continue;
                    int lines = LinesCompleted(gp.gamePlayBoard, *move->blockSeter->blockArray, row, column);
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
