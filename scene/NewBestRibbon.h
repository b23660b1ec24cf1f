#pragma once

#include <vector>

#include "platform/engine/Component.h"

class Animation;
class Engine;
class Image;
class Label;
class RectTransform;
class ThemeManager;

// The game-over panel's "New best!" ribbon: it comes up, with a short burst of the theme's
// colours, when the end-of-game sound is the high-score one, and goes when the panel is shown
// again. Lives on the game-over panel; the ribbon is its last child, drawn over the rest.
class NewBestRibbon : public ComponentOf<NewBestRibbon> {
public:
    struct Piece {
        SceneObject* object = nullptr;
        Image* image = nullptr;
        RectTransform* rect = nullptr;
        Vec2 velocity;  // canvas units a second
    };
    SceneObject* ribbon = nullptr;
    Image* band = nullptr;
    Label* words = nullptr;
    Animation* anim = nullptr;
    std::vector<Piece> confetti;
    ThemeManager* themes = nullptr;

    static NewBestRibbon* Build(Engine& engine, SceneObject* gameOverPanel);

    void Show();
    bool showing() const;
    // The panel shown again (the next game over): the last game's ribbon goes.
    void OnEnable() override;
    // The burst has ended: its pieces go out of the drawing.
    void Update() override;
    // The motion of the ribbon's clip at `time` seconds.
    void Pose(float time);

private:
    bool bursting_ = false;
};
