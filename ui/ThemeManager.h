#pragma once

#include <array>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Material.h"
#include "ui/Theme.h"

class Camera;
class Image;
class Label;
class Outline;
class ThemeButton;

// Applies a theme to the whole game and keeps the choice in the preferences.
class ThemeManager : public ComponentOf<ThemeManager> {
public:
    static ThemeManager* I();
    // Null without a log line when there is none (see Managers.h for which to use).
    static ThemeManager* Find() { return instance; }

    static inline ThemeManager* instance = nullptr;
    std::vector<ThemePtr> theme;
    std::vector<ThemeButton*> themeButtons;
    Image* homePanelImage = nullptr;
    Image* playButtonImage = nullptr;
    Image* themeButtonImage = nullptr;
    Image* settingButtonImage = nullptr;
    Image* leaderBoardButtonImage = nullptr;
    Image* rateButtonImage = nullptr;
    Image* shareButtonImage = nullptr;
    Image* musicButtonImage = nullptr;
    Image* soundButtonImage = nullptr;
    Image* vaibrationButtonImage = nullptr;
    Image* gameNameStrokImage = nullptr;
    Image* gameNameStrokImage2 = nullptr;
    Outline* gameNameStrokImage2Outline = nullptr;
    Image* homeButtonImage = nullptr;
    Image* restartButtonImage = nullptr;
    Image* gameOverPanelImage = nullptr;
    Image* gameOverRestartButtonImage = nullptr;
    Image* gameOverHomeButtonImage = nullptr;
    Image* gameOverleaderBoardButtonImage = nullptr;
    Image* gameOverrateButtonImage = nullptr;
    Image* gameOvershareButtonImage = nullptr;
    Image* gameOverTileStrokImage = nullptr;
    Image* gameOverTileStrokImage2 = nullptr;
    Image* loadignPanelImage = nullptr;
    Label* themeTitelText = nullptr;
    Image* backButtonIcon = nullptr;
    Image* updateButtonImage = nullptr;
    Image* okayButtonImage = nullptr;
    Camera* camera = nullptr;
    std::array<MaterialPtr, 2> boardTileColor;
    // The rest of the interface in the theme's colours: dark glyphs and words on light faces,
    // cut from the background colour, and the other pictures and words in the accent.
    std::vector<Image*> backGroundColorImages;
    std::vector<Label*> backGroundColorTexts;
    std::vector<Image*> nameLightColorImages;
    std::vector<Label*> nameLightColorTexts;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void SetTheme(int num);
    // The applied theme's number, kept in the preferences.
    int CurentTheme() const;
    void CurentTheme(int value);
};
