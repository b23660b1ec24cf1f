#include "scene/LandscapeLayout.h"

#include <algorithm>
#include <cmath>

#include "core/GamePlay.h"
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/Ui.h"

namespace {
// The board's reach on the ground (its tiles' outer edges) and its cubes' height.
constexpr float kBoardLeft = -0.9f, kBoardRight = 11.4f, kBoardNear = -0.9f, kBoardFar = 12.45f;
constexpr float kCubeTop = 1.3f, kTileBottom = -0.24f;
// Landscape columns, in world units: the score's, the gap to the board, the gap to the queue,
// the queue's and the margin after it.
constexpr float kHudColumn = 4.8f, kHudGap = 0.6f, kQueueGap = 1.2f, kQueueColumn = 5.4f, kMargin = 0.9f;
// The queue's slots lie along its x; turned a quarter, they stand one above the other, the
// first on top.
const Quat kQueueTurn = Quat::Euler(0, 90, 0);
}  // namespace

void LandscapeLayout::Update() {
    const Vec2 screen = engine().ScreenSize();
    if (screen.x != screen_.x || screen.y != screen_.y) Apply(screen);
    if (!landscape_ || !gamePlay) return;
    // The pieces keep their own upright look in the turned queue: a piece made since the last
    // frame gets it before it is drawn grown.
    const Quat upright = kQueueTurn.Inverse();
    for (SceneObject* piece : gamePlay->blockQList)
        if (piece && !piece->IsDestroyed()) piece->localRotation = upright;
}

void LandscapeLayout::Apply(Vec2 screen) {
    screen_ = screen;
    const float aspect = screen.y > 0 ? screen.x / screen.y : 1;
    landscape_ = aspect >= kAspect;
    if (canvas) canvas->minimumHeight = landscape_ ? kCanvasHeight : 0;
    SceneObject* queue = gamePlay ? gamePlay->blockQ : nullptr;
    if (!landscape_) {
        if (camera) {
            camera->framedHalfHeight = 0;
            camera->gameObject().localPosition = portraitLookAt - camera->Forward() * 40.f;
        }
        if (queue) {
            queue->localPosition = portraitQueue;
            queue->localRotation = Quat::Identity();
        }
        if (gamePlay)
            for (SceneObject* piece : gamePlay->blockQList)
                if (piece) piece->localRotation = Quat::Identity();
        for (HudPart& h : hud) {
            h.rect->anchorMin = h.rect->anchorMax = h.anchor;
            h.rect->anchoredPosition = h.position;
            h.rect->sizeDelta = h.ownSize;
            if (h.wraps) h.wraps->minScale = h.ownMinScale;
        }
        for (Moved& m : moved) {
            m.rect->anchorMin = m.rect->anchorMax = m.portraitAnchor;
            m.rect->anchoredPosition = m.portrait;
            m.rect->sizeDelta = m.portraitSize;
        }
        return;
    }
    if (!camera) return;
    // The board's height on the screen, from its near bottom edge to its far cubes' tops.
    const Vec3 forward = camera->Forward();  // down at the tilt: (0, -sin, cos)
    const float s = -forward.y, c = forward.z;
    const float low = kTileBottom * c + kBoardNear * s, high = kCubeTop * c + kBoardFar * s;
    const float width = kHudColumn + kHudGap + (kBoardRight - kBoardLeft) + kQueueGap + kQueueColumn + kMargin;
    const float half = std::max((high - low) * 0.5f / kBoardShare, width * 0.5f / aspect);
    camera->framedHalfHeight = half;
    // The columns side by side, the spare width shared on both sides.
    const float spare = 2 * half * aspect - width;
    const float left = kBoardLeft - kHudGap - kHudColumn - spare * 0.5f;
    hudX_ = left + spare * 0.5f + kHudColumn * 0.5f;
    const float centreX = left + half * aspect;
    // Up on the screen is y cos + z sin: the ground point at the board's middle height.
    const Vec3 lookAt{centreX, 0, (low + high) * 0.5f / s};
    camera->gameObject().localPosition = lookAt - camera->Forward() * 40.f;
    if (queue) {
        // The slots at -4, 0.25 and 4.5 along the queue's x come out 8.5 apart, around its
        // middle a little off the queue's place; a queued piece stands half a cube off its own.
        const float queueX = kBoardRight + kQueueGap + kQueueColumn * 0.5f + 0.5f;
        const float queueZ = (kBoardNear + kBoardFar) * 0.5f + 0.25f + 0.5f;
        queue->localPosition = {queueX, 0, queueZ};
        queue->localRotation = kQueueTurn;
    }
    // The score column: its parts over the column's middle, at their heights on the canvas.
    const Vec2 column = camera->WorldToScreenPoint({hudX_, 0, lookAt.z}, screen);
    const Vec2 middle = canvas ? PixelToCanvas(*canvas, column, screen) - canvas->Rect(screen).Center() : Vec2{};
    // No wider than the column, so that nothing of it reaches over the board.
    const float columnWidth =
        canvas ? kHudColumn * (screen.y / (2 * half)) / canvas->ScaleFactor(screen) : kHudColumn * 100;
    for (HudPart& h : hud) {
        h.rect->anchorMin = h.rect->anchorMax = {0.5f, 0.5f};
        h.rect->anchoredPosition = {middle.x, h.y};
        if (h.size.x > 0) h.rect->sizeDelta = {std::min(h.size.x, columnWidth), h.size.y};
        if (h.wraps) h.wraps->minScale = 1;
    }
    for (Moved& m : moved) {
        m.rect->anchorMin = m.rect->anchorMax = {0.5f, 0.5f};
        m.rect->anchoredPosition = m.landscape;
        m.rect->sizeDelta = m.landscapeSize;
    }
}
