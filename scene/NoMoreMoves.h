#pragma once

#include "platform/engine/Component.h"

class Canvas;
class GamePlay;
class Image;
class Label;

// "No more moves" over the board from the end of a game until the game-over panel takes the
// screen: the two quiet seconds say why. It waits until the last move's points have risen
// (they stand over the board too), then fades in over a fifth of a second. A band
// in the theme's accent with the words in its background, as the ribbon of a new best. Lives on
// the game-play panel.
class NoMoreMoves : public ComponentOf<NoMoreMoves> {
public:
    static constexpr float kWait = 0.45f, kFadeIn = 0.2f;
    GamePlay* gamePlay = nullptr;
    Canvas* canvas = nullptr;
    SceneObject* banner = nullptr;
    Image* band = nullptr;
    Label* words = nullptr;

    static NoMoreMoves* Build(Engine& engine, SceneObject* gamePlayPanel, Canvas* canvas);
    void OnEnable() override;
    void Update() override;
    bool showing() const;

private:
    float shownFor_ = -1;  // seconds, or below 0 while hidden
    void Hide();
};
