#include "ui/ThemeManager.h"

#include <algorithm>
#include <string>

#include "core/GamePlay.h"
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/Ui.h"
#include "ui/ThemeButton.h"
#include "ui/UIManager.h"

ThemeManager* ThemeManager::I() {
    if (!instance && Engine::Current()) Engine::Current()->log.Error("ThemeManager is Null");
    return instance;
}

void ThemeManager::Awake() {
    if (instance && instance != this) {
        engine().Destroy(&gameObject());
        return;
    }
    instance = this;
}

void ThemeManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

int ThemeManager::CurentTheme() const { return engine().prefs.GetInt("CurentTheme", 0); }
void ThemeManager::CurentTheme(int value) { engine().prefs.SetInt("CurentTheme", value); }

void ThemeManager::Start() {
    if (themeButtons.empty() || theme.empty()) return;
    // As if the player pressed the stored theme's button: applied, clicked and vibrated.
    int num = CurentTheme();
    if (num < 0 || size_t(num) >= std::min(themeButtons.size(), theme.size())) {
        // Only a damaged or hand-edited store holds such a number: it counts as absent.
        engine().log.Error("ThemeManager: stored theme " + std::to_string(num) + " is not one of the " +
                           std::to_string(theme.size()) + " themes; theme 0 applies");
        num = 0;
    }
    if (ThemeButton* button = themeButtons[size_t(num)]) button->OnClick();
}

namespace {

void Paint(Image* image, Color c) {
    if (image) image->color = c;
}

// A theme's button sprites are faces without glyphs: the glyph the scene gave a button stays.
void Dress(Image* image, const Sprite& s) {
    if (!image) return;
    unsigned glyph = image->icon;
    image->SetSprite(s);
    if (s.icon == 0) image->icon = glyph;
}

}  // namespace

void ThemeManager::SetTheme(int num) {
    if (num < 0 || size_t(num) >= theme.size() || !theme[size_t(num)]) return;
    const Theme& t = *theme[size_t(num)];
    const Color clear = t.backGroundColor.WithAlpha(0);

    CurentTheme(num);                                            // 1
    if (camera) camera->backgroundColor = t.backGroundColor;     // 2
    if (GamePlay* gp = GamePlay::I()) gp->blockPrefab = t.blockPrefab;  // 3
    Paint(homePanelImage, t.backGroundColor);                    // 4
    Dress(playButtonImage, t.largeButtonSprite);                 // 5
    Dress(themeButtonImage, t.semiLargeButtonSprite);            // 6
    for (Image* i : {settingButtonImage, leaderBoardButtonImage, rateButtonImage, shareButtonImage})
        Dress(i, t.mediumButtonSprite);                          // 7
    for (Image* i : {musicButtonImage, vaibrationButtonImage, soundButtonImage})
        Dress(i, t.smallButtonSprite);                           // 8
    Paint(gameNameStrokImage, t.nameLightColor);                 // 9
    Paint(gameNameStrokImage2, t.nameLightColor);
    if (gameNameStrokImage2Outline) gameNameStrokImage2Outline->effectColor = t.nameLightColor;  // 10
    Dress(homeButtonImage, t.squareButtonSprite);                // 11
    Dress(restartButtonImage, t.squareButtonSprite);
    Paint(gameOverPanelImage, t.backGroundColor);                // 12
    Dress(gameOverRestartButtonImage, t.largeButtonSprite);      // 13
    for (Image* i : {gameOverHomeButtonImage, gameOverleaderBoardButtonImage, gameOverrateButtonImage,
                     gameOvershareButtonImage})
        Dress(i, t.mediumButtonSprite);                          // 14
    Paint(gameOverTileStrokImage, t.nameLightColor);             // 15
    Paint(gameOverTileStrokImage2, t.nameLightColor);
    Paint(loadignPanelImage, clear);                             // 16
    if (UIManager* ui = UIManager::I()) {
        ui->fadeIn = t.backGroundColor;                          // 17
        ui->fadeOut = clear;                                     // 18
    }
    Paint(backButtonIcon, t.backGroundColor);                    // 19
    if (themeTitelText) themeTitelText->color = t.backGroundColor;  // 20
    Paint(updateButtonImage, t.nameLightColor);                  // 21
    Paint(okayButtonImage, t.nameLightColor);
    // The tiles share these two materials, so every tile changes at once.
    for (size_t k = 0; k < boardTileColor.size() && k < t.boardTileColor.size(); ++k)
        if (boardTileColor[k]) boardTileColor[k]->color = t.boardTileColor[k];  // 22, 23
}
