#pragma once

#include <vector>

#include "platform/ui/Ui.h"

class Engine;
class SceneObject;
class ShareOnSocialMedia;
class UIManager;

// The interface of the scene: the canvas with UIManager, the panels and the fade curtain.
namespace Panels {

// The pictures of the interface, by name. A button shows its shape sprite; its first child
// shows the icon. Themes swap the shapes.
struct Sprites {
    Sprite largeButton, semiLargeButton, mediumButton, smallButton, squareButton;
    Sprite card, dim, titleStroke;
    Sprite playIcon, homeIcon, restartIcon, themeIcon, settingsIcon, leaderboardIcon, rateIcon, shareIcon;
    Sprite musicIcon, soundIcon, vibrateIcon, backIcon, continueIcon;
};
const Sprites& DefaultSprites();

// What the builder made, for the managers that dress and drive it: the theme, the sound's
// toggles and the game take these handles rather than look anything up by name.
struct Built {
    SceneObject* canvas = nullptr;
    UIManager* ui = nullptr;
    // The home panel.
    Image* homeBackground = nullptr;
    Image *play = nullptr, *theme = nullptr;
    Image *settings = nullptr, *leaderboard = nullptr, *rate = nullptr, *share = nullptr;
    Button *music = nullptr, *sound = nullptr, *vibrate = nullptr;  // the settings menu's switches
    Image *titleStroke = nullptr, *titleStroke2 = nullptr;
    Outline* titleStroke2Glow = nullptr;
    // The game-play panel.
    Image *home = nullptr, *restart = nullptr;
    Label* playBest = nullptr;  // the best score under the score, in a real game
    // The game-over panel.
    Image* gameOverBackground = nullptr;
    Image *gameOverRestart = nullptr, *gameOverHome = nullptr, *gameOverLeaderboard = nullptr, *gameOverRate = nullptr,
          *gameOverShare = nullptr;
    Image *gameOverTitleStroke = nullptr, *gameOverTitleStroke2 = nullptr;
    // The theme panel: the content that slides, where the theme cards go.
    SceneObject* themeContent = nullptr;
    Label* themeTitle = nullptr;
    Image* backIcon = nullptr;
    // The update prompt.
    Image *update = nullptr, *okay = nullptr;
    // Beyond those: the dark glyphs and words on light faces, cut from the background colour,
    // and what wears the accent, so that they follow the theme too.
    std::vector<Image*> backgroundImages, accentImages;
    std::vector<Label*> backgroundTexts, accentTexts;
};

// The share buttons call `share`.
Built Build(Engine& engine, ShareOnSocialMedia* share = nullptr);

}  // namespace Panels
