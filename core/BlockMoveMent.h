#pragma once

#include <utility>
#include <vector>

#include "core/BlockData.h"
#include "core/GamePlay.h"
#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"

class BlockSeter;

enum class BoardData { ShadowBlock = 0, BoardBlock = 1 };

// A queued piece's handling of the pointer: lift on press, follow the finger with a preview
// of where it would land, and on release either go onto the board or back to the queue.
class BlockMoveMent : public ComponentOf<BlockMoveMent> {
public:
    Vec3 startPos;
    Vec3 botomLeftBoard{-0.6f, 0, -0.6f};
    Vec3 topRightBoard{12, 0, 13};
    BlockSeter* blockSeter = nullptr;
    static inline BlockMoveMent* curentBlockMoveMent = nullptr;
    float maxX = 0, maxZ = 0;
    std::vector<std::pair<int, int>> curentShadow;
    // The pointer's latest hit point while held, before the clamps: for drawing the piece under
    // the finger where the clamps keep it at the board's edge. Nothing of the game reads it.
    Vec3 pointerPoint;

    void Start() override;
    void OnDestroy() override;
    void OnPointerDown(const PointerEvent& e) override;
    void OnDrag(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e) override;

    bool CheckObjSetOnBoard(int xTag, int zTag);
    void SetActiveBoardObj(int xTag, int zTag, BoardData boardData);
    void SetShadowBoard(int k, int l, int j, int i);
    void SetBlockBoard(int k, int l, int j, int i);
    void ResetPrevShadowData();
    static void StopBlockVibrateAnimation();
    // Puts the held piece, if any, back in its queue slot; its release then changes nothing.
    static void ReturnHeldPiece();

    // Clearing full lines after a placement, and the shake of the lines a drop would complete.
    void CheckDestoryRowAndColOnBoard();
    void CheckDestoryRowAndColOnBoard2();
    Routine Vibrate();

    // The end-of-game check; always run on GamePlay.
    static Routine CheckGameOver();

    // Where the piece is over the board: inside the drop window, and the origin cell there.
    bool InDropWindow(Vec3 world) const;
    std::pair<int, int> OriginCell(Vec3 world) const;  // (xTag, zTag)

private:
    // What the placement being released did, for GamePlay::onPiecePlaced.
    PlacedPiece placed_;
    Vec3 Clamped(const PointerEvent& e) const;
    void Release();
    Routine RemoveAfterPlacement();
};
