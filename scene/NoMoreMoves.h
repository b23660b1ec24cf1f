#pragma once

#include "platform/Component.h"

class Canvas;
class GamePlay;
class Image;
class Label;

// "No more moves" over the board from the moment the game ends until the game-over panel takes
// the screen, fading in over its first fifth of a second: the two quiet seconds say why. A band
// in the theme's accent with the words in its background, as the ribbon of a new best. Lives on
// the game-play panel.
class NoMoreMoves : public ComponentOf<NoMoreMoves> {
public:
    static constexpr float kFadeIn = 0.2f;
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
