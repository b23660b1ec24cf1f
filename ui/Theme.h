#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/SceneObject.h"
#include "platform/math/Math.h"
#include "platform/ui/Ui.h"

// One colour theme, an asset record shared by the theme manager and its theme button.
struct Theme {
    std::string name;
    std::string note;                   // under the name on the theme panel: what the theme is made for, if anything
    Sprite largeButtonSprite;           // the play button and the game-over restart button
    Sprite semiLargeButtonSprite;       // the theme button
    Sprite mediumButtonSprite;          // settings, leaderboard, rate, share and the game-over buttons
    Sprite smallButtonSprite;           // the music, sound and vibration toggles
    Sprite squareButtonSprite;          // the game-play panel's home and restart buttons
    std::vector<Color> boardTileColor;  // entries 0 and 1: the board's two tile materials
    Color nameLightColor;               // the accent: title strokes, their outline, the update prompt's buttons
    Color backGroundColor;              // camera background, panels, fade curtain, theme panel's title
    std::vector<std::shared_ptr<SceneObject>> blockPrefab;  // the cube templates of new pieces
};

using ThemePtr = std::shared_ptr<Theme>;
