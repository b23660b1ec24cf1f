#include "scene/LandscapeLayout.h"

#include <algorithm>
#include <cmath>

#include "core/GamePlay.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/ui/Ui.h"

namespace {
// The board's reach (its tiles' outer edges, their bottoms and its cubes' tops) and the queue's
// (its three slots and the widest pieces in them, as the queue shows them).
constexpr float kBoardLeft = -0.9f, kBoardRight = 11.4f, kBoardNear = -0.9f, kBoardFar = 12.45f;
constexpr float kCubeTop = 1.3f, kTileBottom = -0.24f;
constexpr float kQueueLeft = -1.0f, kQueueRight = 11.5f, kQueueNear = -7.1f, kQueueFar = -3.1f;
// Landscape columns across the screen, in world units: the score's, its gap to the board, and
// the margin after the queue.
constexpr float kHudColumn = 3.6f, kHudGap = 0.3f, kMargin = 0.5f;
// Portrait: the most room, in world units, between the score's rows and the board's top edge
// (a 9:16 screen has about 1).
constexpr float kPortraitGap = 1.2f;

struct Span {
    float lo = 1e9f, hi = -1e9f;
    void Add(float v) { lo = std::min(lo, v), hi = std::max(hi, v); }
};
// A box's reach along an axis.
Span Along(Vec3 axis, float x0, float x1, float y0, float y1, float z0, float z1) {
    Span s;
    for (float x : {x0, x1})
        for (float y : {y0, y1})
            for (float z : {z0, z1}) s.Add(Dot(Vec3{x, y, z}, axis));
    return s;
}
}  // namespace

void LandscapeLayout::Update() {
    const Vec2 screen = engine().ScreenSize();
    const bool tutorial = gamePlay && gamePlay->gameType == GameType::Tutorial;
    const float size = camera ? camera->orthographicSize : 0;
    if (screen.x != screen_.x || screen.y != screen_.y || tutorial != tutorial_ || size != size_) {
        size_ = size;
        tutorial_ = tutorial;
        Apply(screen);
    }
}

void LandscapeLayout::Apply(Vec2 screen) {
    screen_ = screen;
    const float aspect = screen.y > 0 ? screen.x / screen.y : 1;
    landscape_ = aspect >= kAspect;
    if (canvas) canvas->minimumHeight = landscape_ ? kCanvasHeight : 0;
    if (!landscape_) {
        if (camera) {
            camera->framedHalfHeight = 0;
            camera->gameObject().localRotation = Quat::Euler(tilt, 0, 0);
            camera->gameObject().localPosition = portraitLookAt - camera->Forward() * 40.f;
        }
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
        CloseGapUnderScore(screen);
        return;
    }
    if (!camera) return;
    // Turned a quarter about the vertical, the camera sees the queue, which lies in front of the
    // board, beside it; the board's columns run across the screen. The side is the one that
    // puts the queue on the right.
    // The tutorial's words speak of vertical and horizontal lines: it keeps the board upright,
    // the queue under it.
    SceneObject& eye = camera->gameObject();
    eye.localRotation = Quat::Euler(tilt, tutorial_ ? 0.f : 90.f, 0);
    if (!tutorial_ && Dot(Vec3{0, 0, -1}, camera->Right()) < 0) eye.localRotation = Quat::Euler(tilt, -90, 0);
    const Vec3 right = camera->Right(), up = camera->Up(), forward = camera->Forward();
    const Span boardAcross = Along(right, kBoardLeft, kBoardRight, kTileBottom, kCubeTop, kBoardNear, kBoardFar);
    const Span boardUp = Along(up, kBoardLeft, kBoardRight, kTileBottom, kCubeTop, kBoardNear, kBoardFar);
    const Span queueAcross = Along(right, kQueueLeft, kQueueRight, 0, 1, kQueueNear, kQueueFar);
    const Span queueUp = Along(up, kQueueLeft, kQueueRight, 0, 1, kQueueNear, kQueueFar);
    const float reach = std::max(boardAcross.hi, queueAcross.hi) - std::min(boardAcross.lo, queueAcross.lo);
    const float width = kHudColumn + kHudGap + reach + kMargin;
    const float tall = std::max(boardUp.hi, queueUp.hi) - std::min(boardUp.lo, queueUp.lo);
    const float half =
        std::max({(boardUp.hi - boardUp.lo) * 0.5f / kBoardShare, tall * 0.5f / 0.98f, width * 0.5f / aspect});
    scoreRow_ = !tutorial_ && (boardUp.hi - boardUp.lo) < 0.8f * 2 * half;
    if (scoreRow_) {
        ApplyScoreRow(screen, aspect);
        return;
    }
    camera->framedHalfHeight = half;
    // The columns side by side, the spare width shared on both sides.
    const float spare = 2 * half * aspect - width;
    const float left = std::min(boardAcross.lo, queueAcross.lo) - kHudGap - kHudColumn - spare * 0.5f;
    const float acrossMiddle = left + half * aspect, upMiddle = (boardUp.lo + boardUp.hi) * 0.5f;
    const Vec3 boardMiddle{(kBoardLeft + kBoardRight) * 0.5f, 0, (kBoardNear + kBoardFar) * 0.5f};
    eye.localPosition = right * acrossMiddle + up * upMiddle + forward * (Dot(boardMiddle, forward) - 40.f);
    // The score column: its parts over the column's middle, at their heights on the canvas.
    const Vec3 hudMiddle = right * (left + spare * 0.5f + kHudColumn * 0.5f) + up * upMiddle;
    const Vec2 column = camera->WorldToScreenPoint(hudMiddle, screen);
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

void LandscapeLayout::CloseGapUnderScore(Vec2 screen) {
    // A phone taller than 9:16 frames the board by its width, and the height to spare would
    // open a wide gap between the score and the board. The board comes up to the score instead
    // (the camera moves, not the world), and the room left goes under the queue, where the
    // thumbs are.
    if (!camera || !canvas || !portraitFoot) return;
    UiRect r;
    if (!UiRectOf(portraitFoot->gameObject(), screen, r)) return;
    const float foot = CanvasToPixel(*canvas, {r.x, r.y}, screen).y;
    float top = 1e9f, bottom = -1e9f;
    for (float x : {kBoardLeft, kBoardRight}) {
        top = std::min(top, camera->WorldToScreenPoint({x, kCubeTop, kBoardFar}, screen).y);
        bottom = std::max(bottom, camera->WorldToScreenPoint({x, 0, kQueueNear}, screen).y);
    }
    const float perUnit = screen.y / (2 * camera->HalfHeight(screen));
    const float shift = std::min(top - foot - kPortraitGap * perUnit, screen.y - kMargin * perUnit - bottom);
    if (shift <= 0) return;
    SceneObject& eye = camera->gameObject();
    eye.localPosition = eye.localPosition - camera->Up() * (shift / perUnit);
}

void LandscapeLayout::ApplyScoreRow(Vec2 screen, float aspect) {
    // Board and queue side by side take the whole width; the steeper look makes the board
    // taller on the screen for the same width, and the score's row stands over them.
    SceneObject& eye = camera->gameObject();
    eye.localRotation = Quat::Euler(kRowTilt, 90.f, 0);
    if (Dot(Vec3{0, 0, -1}, camera->Right()) < 0) eye.localRotation = Quat::Euler(kRowTilt, -90, 0);
    const Vec3 right = camera->Right(), up = camera->Up(), forward = camera->Forward();
    const Span boardAcross = Along(right, kBoardLeft, kBoardRight, kTileBottom, kCubeTop, kBoardNear, kBoardFar);
    const Span boardUp = Along(up, kBoardLeft, kBoardRight, kTileBottom, kCubeTop, kBoardNear, kBoardFar);
    const Span queueAcross = Along(right, kQueueLeft, kQueueRight, 0, 1, kQueueNear, kQueueFar);
    const Span queueUp = Along(up, kQueueLeft, kQueueRight, 0, 1, kQueueNear, kQueueFar);
    const float lo = std::min(boardAcross.lo, queueAcross.lo), hi = std::max(boardAcross.hi, queueAcross.hi);
    const float width = hi - lo + kMargin * 0.5f;
    const float upLo = std::min(boardUp.lo, queueUp.lo), upHi = std::max(boardUp.hi, queueUp.hi);
    const float canvasHeight = canvas ? canvas->Rect(screen).h : kCanvasHeight;
    const float row = std::min(0.4f, kRowHeight / canvasHeight);  // the row's share of the height
    const float half = std::max(
        {(boardUp.hi - boardUp.lo) * 0.5f / kBoardShare, (upHi - upLo) * 0.5f / (1 - row), width * 0.5f / aspect});
    camera->framedHalfHeight = half;
    // The board and the queue in the middle of what the row leaves.
    const float upMiddle = (upLo + upHi) * 0.5f + half * row;
    const Vec3 boardMiddle{(kBoardLeft + kBoardRight) * 0.5f, 0, (kBoardNear + kBoardFar) * 0.5f};
    eye.localPosition = right * ((lo + hi) * 0.5f) + up * upMiddle + forward * (Dot(boardMiddle, forward) - 40.f);
    if (!canvas) return;
    // In pixels: the board's ends across, and the middle of the row over it.
    const float left = camera->WorldToScreenPoint(right * boardAcross.lo + up * upMiddle, screen).x;
    const float rightEdge = camera->WorldToScreenPoint(right * boardAcross.hi + up * upMiddle, screen).x;
    const float rowMiddle = screen.y * row * 0.5f;
    const float perUnit = canvas->ScaleFactor(screen);
    for (HudPart& h : hud) {
        h.rect->anchorMin = h.rect->anchorMax = {0.5f, 0.5f};
        const Vec2 at = PixelToCanvas(
            *canvas,
            {(left + rightEdge) * 0.5f + (rightEdge - left) * 0.5f * h.across + h.acrossShift * perUnit, rowMiddle},
            screen);
        UiRect parent;
        const SceneObject* above = h.rect->gameObject().parent();
        if (!above || !UiRectOf(*above, screen, parent)) parent = canvas->Rect(screen);
        h.rect->anchoredPosition = at - parent.Center();
        if (h.rowSize.x > 0) h.rect->sizeDelta = h.rowSize;
        if (h.wraps) h.wraps->minScale = h.ownMinScale;
    }
    for (Moved& m : moved) {
        m.rect->anchorMin = m.rect->anchorMax = {0.5f, 0.5f};
        m.rect->anchoredPosition = m.landscape;
        m.rect->sizeDelta = m.landscapeSize;
    }
}
