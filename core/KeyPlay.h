#pragma once

#include <memory>
#include <optional>
#include <utility>

#include "platform/engine/Component.h"
#include "platform/input/Input.h"

class BlockMoveMent;
class SceneObject;

// A game played by keys: 1, 2 and 3 (or Tab) take a queued piece, the arrows walk it over the
// board a cell at a time, Enter or Space drops it, Backspace puts it back. Every one of these
// is a press, drag or release of the piece, sent to it as a pointer would send it, so that the
// rules, shadows, sounds and log lines are the pointer's own.
class KeyPlay : public ComponentOf<KeyPlay> {
public:
    void Update() override;

    // The piece the keys hold, or null (a pointer's piece is not theirs).
    SceneObject* Held() const;
    // The origin cell (row, column) of the held piece.
    std::pair<int, int> Cell() const { return {row_, column_}; }
    // Where a piece picked by keys first stands: the fitting cell nearest the board's middle
    // (rows from the queue outward, then columns from the left, on ties), else that nearest
    // cell it can stand on at all.
    static std::pair<int, int> StartCell(BlockMoveMent& move);
    // The queued piece of a slot (0, 1, 2 from the left), or null.
    static SceneObject* PieceInSlot(int slot);

    // A game is showing and playable: its keys are the game's, not the screen's buttons'.
    static bool GameTakesKeys();

private:
    void Handle(Key k);
    void Pick(int slot);
    void Step(Key arrow);
    void Drop();
    void PutBack();
    void DragTo(int row, int column);
    BlockMoveMent* HeldMove() const;

    std::weak_ptr<SceneObject> held_;
    int slot_ = -1;  // the slot last taken, for Tab
    int row_ = 0, column_ = 0;
};
