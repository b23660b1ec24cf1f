#pragma once

#include <vector>

#include "platform/engine/Component.h"

class Camera;
class Canvas;
class GamePlay;
class Label;
class RectTransform;

// A landscape screen shows the board as large as the height allows, the queue in a column
// beside it and the score, the best and the buttons in a column on its other side; its
// interface is drawn larger, as a phone held sideways needs. The camera turns for it, nothing
// of the world moves: the queue, its pieces and every rule stay as they are. A portrait screen
// keeps the scene's own layout.
class LandscapeLayout : public ComponentOf<LandscapeLayout> {
public:
    // Wider than this (width over height) is landscape.
    static constexpr float kAspect = 1.3f;
    // The share of the screen's height the board takes in landscape, when the width allows.
    static constexpr float kBoardShare = 0.9f;
    // Canvas units of height a landscape canvas shows: the tallest card fits, and the captions
    // stay readable on a phone held sideways.
    static constexpr float kCanvasHeight = 1560;

    struct Moved {
        RectTransform* rect = nullptr;
        Vec2 portrait, landscape;  // anchored positions
        Vec2 portraitSize, landscapeSize;
        Vec2 portraitAnchor;  // landscape ones stand on the canvas's middle
    };
    Camera* camera = nullptr;
    Canvas* canvas = nullptr;
    GamePlay* gamePlay = nullptr;
    Vec3 portraitLookAt;
    float tilt = 60;  // the camera's, in degrees down from the horizon
    // The score column's parts, placed by x in world units (the column's middle, from the
    // camera) and y in canvas units from the canvas's middle.
    struct HudPart {
        RectTransform* rect = nullptr;
        float y = 0;
        Vec2 size;                       // landscape size; zero: its own
        Vec2 anchor, position, ownSize;  // portrait
        Label* wraps = nullptr;          // a label that wraps in the column rather than shrinking
        float ownMinScale = 0;
        // Where it stands in the row over the board of a screen too narrow for the column: across
        // the board (-1 its left edge, 1 its right), shifted by canvas units, at that size.
        float across = 0, acrossShift = 0;
        Vec2 rowSize;
    };
    std::vector<HudPart> hud;
    // Other parts, at fixed canvas positions from the canvas's middle in landscape.
    std::vector<Moved> moved;
    // The lowest part of the score's rows in portrait (the best under the score): a tall phone
    // brings the board up to it.
    RectTransform* portraitFoot = nullptr;

    void Update() override;
    bool landscape() const { return landscape_; }
    // A landscape screen too narrow (4:3) for the score's column beside the board and the queue:
    // the score's parts stand in a row over the board instead, and the camera looks down more
    // steeply, so that the board still takes most of the height.
    bool scoreRow() const { return scoreRow_; }
    static constexpr float kRowTilt = 75;
    static constexpr float kRowHeight = 200;  // canvas units

private:
    Vec2 screen_{-1, -1};
    float size_ = -1;  // the camera's orthographic size it was laid out for
    bool landscape_ = false;
    bool scoreRow_ = false;
    bool tutorial_ = false;
    void Apply(Vec2 screen);
    void CloseGapUnderScore(Vec2 screen);
    void ApplyScoreRow(Vec2 screen, float aspect);
};
