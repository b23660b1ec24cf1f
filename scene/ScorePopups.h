#pragma once

#include <string>
#include <vector>

#include "platform/engine/Component.h"

class Animation;
class Canvas;
class Engine;
class GamePlay;
class Label;
class Outline;
struct PlacedPiece;

// The points of a move rising over the board: "+N" over the placed piece for its cubes and
// over the cleared lines for theirs, and a word of praise over those for several lines at once
// ("Great!", "Excellent!", "Amazing!"), in the theme's accent (the theme colours the labels with
// the rest of the interface), fading as they rise. A handful of
// labels made with the scene are used in turn, so that a move makes nothing new.
class ScorePopups : public ComponentOf<ScorePopups> {
public:
    struct Slot {
        SceneObject* object = nullptr;  // anchored where the points appear
        Label* label = nullptr;         // on its child, which rises
        Outline* shadow = nullptr;
        Animation* anim = nullptr;
    };
    std::vector<Slot> slots;
    GamePlay* gamePlay = nullptr;  // the board whose cells the points stand over
    Canvas* canvas = nullptr;

    // The popups under `parent`, an object that fills the canvas (the game-play panel).
    static ScorePopups* Build(Engine& engine, SceneObject* parent, Canvas* canvas);

    void Show(const PlacedPiece& placed);
    // A slot whose rise has ended goes out of the drawing.
    void Update() override;
    // The word for clearing this many lines at once, or none.
    static const char* Praise(int lines);

private:
    void Pop(Vec2 at, int points, float fontSize);  // at: canvas units
    void Pop(Vec2 at, const std::string& text, float fontSize);
    size_t next_ = 0;
};
