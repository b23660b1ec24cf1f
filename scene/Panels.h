#pragma once

#include "platform/Ui.h"

class Engine;
class SceneObject;
class ShareOnSocialMedia;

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

// The share buttons call `share`.
SceneObject* Build(Engine& engine, ShareOnSocialMedia* share);

}  // namespace Panels
