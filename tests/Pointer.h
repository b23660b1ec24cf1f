#pragma once

#include "core/BlockData.h"
#include "core/GamePlay.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/engine/TouchBox.h"

// A clear waiting to happen: the right half of a row filled, its cubes showing, and a bar of
// four queued that completes the row when dropped on its first cell. Made on an empty queue.
inline SceneObject* QueueBarThatClearsRow(GamePlay& gp, int row) {
    for (int c = 4; c < 8; ++c) {
        gp.gamePlayBoard[size_t(row)][size_t(c)] = gp.gamePlayBoard2[size_t(row)][size_t(c)] = 1;
        gp.CubeOf(row, c)->SetActive(true);
    }
    return gp.CreateBlockQ(int(BlockType::B4), 1);
}

// Pointer gestures as a player makes them, through the engine's input, one frame each.
struct Pointer {
    Engine& e;
    Vec2 at{};
    Vec2 Pixel(float x, float z) const { return e.mainCamera->WorldToScreenPoint({x, 0, z}, e.ScreenSize()); }
    void Send(InputEvent::Type t, Vec2 p) {
        at = p;
        e.PushEvent(InputEvent::Pointer(t, p));
        e.Frame(1.f / 60.f);
    }
    void Down(float x, float z) { Send(InputEvent::Type::PointerDown, Pixel(x, z)); }
    void Move(float x, float z) { Send(InputEvent::Type::PointerMove, Pixel(x, z)); }
    void Up() { Send(InputEvent::Type::PointerUp, at); }
    // Presses the centre of a queued piece's touch box.
    void DownOn(SceneObject& piece) {
        auto* box = piece.GetComponent<TouchBox>();
        Send(InputEvent::Type::PointerDown,
             e.mainCamera->WorldToScreenPoint(piece.TransformPoint(box->center), e.ScreenSize()));
    }
    // Drags a piece so that its origin cell lands on (row, column) and lets go.
    void Place(SceneObject& piece, int row, int column) {
        DownOn(piece);
        // The held piece sits at (X, 2, Z + 2.2): aim at the middle of the wanted cell.
        Move(1.5f * column + 0.2f, 1.65f * row + 0.3f - 2.2f);
        Up();
    }
};
