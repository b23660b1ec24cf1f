#include "ui/ThemeManager.h"

#include <algorithm>
#include <string>

#include "core/GamePlay.h"
#include "core/Managers.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/storage/Log.h"
#include "platform/ui/Ui.h"
#include "ui/ThemeButton.h"
#include "ui/UIManager.h"

ThemeManager* ThemeManager::I() { return Managers::Get(instance, "ThemeManager is Null"); }

void ThemeManager::Awake() { Managers::KeepFirst(instance, *this); }

void ThemeManager::OnDestroy() { Managers::Forget(instance, *this); }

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

// A glyph picture's colour tints its glyph, so the glyph alone takes the colour; any other
// picture takes it, and the glyph over it too.
void Ink(Image* image, Color c) {
    if (!image) return;
    if (image->icon != 0) image->iconColor = c;
    if (image->icon == 0 || image->picture != Picture::Icon) image->color = c;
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

    CurentTheme(num);
    if (camera) camera->backgroundColor = t.backGroundColor;
    // Pieces made from now on; the queued ones keep their cubes.
    if (GamePlay* gp = GamePlay::I()) gp->blockPrefab = t.blockPrefab;

    // The home panel.
    Paint(homePanelImage, t.backGroundColor);
    Dress(playButtonImage, t.largeButtonSprite);
    Dress(themeButtonImage, t.semiLargeButtonSprite);
    for (Image* i : {settingButtonImage, leaderBoardButtonImage, rateButtonImage, shareButtonImage})
        Dress(i, t.mediumButtonSprite);
    for (Image* i : {musicButtonImage, vaibrationButtonImage, soundButtonImage}) Dress(i, t.smallButtonSprite);
    Paint(gameNameStrokImage, t.nameLightColor);
    Paint(gameNameStrokImage2, t.nameLightColor);
    if (gameNameStrokImage2Outline) gameNameStrokImage2Outline->effectColor = t.nameLightColor;

    // The game-play and game-over panels.
    Dress(homeButtonImage, t.squareButtonSprite);
    Dress(restartButtonImage, t.squareButtonSprite);
    Paint(gameOverPanelImage, t.backGroundColor);
    Dress(gameOverRestartButtonImage, t.largeButtonSprite);
    for (Image* i :
         {gameOverHomeButtonImage, gameOverleaderBoardButtonImage, gameOverrateButtonImage, gameOvershareButtonImage})
        Dress(i, t.mediumButtonSprite);
    Paint(gameOverTileStrokImage, t.nameLightColor);
    Paint(gameOverTileStrokImage2, t.nameLightColor);

    // The curtains fade between the background and its transparent twin.
    Paint(loadignPanelImage, clear);
    if (UIManager* ui = UIManager::I()) {
        ui->fadeIn = t.backGroundColor;
        ui->fadeOut = clear;
    }

    // The theme panel and the update prompt.
    Paint(backButtonIcon, t.backGroundColor);
    if (themeTitelText) themeTitelText->color = t.backGroundColor;
    Paint(updateButtonImage, t.nameLightColor);
    Paint(okayButtonImage, t.nameLightColor);

    // The rest of the interface.
    for (Image* i : backGroundColorImages) Ink(i, t.backGroundColor);
    for (Image* i : nameLightColorImages) Ink(i, t.nameLightColor);
    for (Label* l : backGroundColorTexts)
        if (l) l->color = t.backGroundColor;
    for (Label* l : nameLightColorTexts)
        if (l) l->color = t.nameLightColor;

    // The tiles share these two materials, so every tile changes at once.
    for (size_t k = 0; k < boardTileColor.size() && k < t.boardTileColor.size(); ++k)
        if (boardTileColor[k]) boardTileColor[k]->color = t.boardTileColor[k];
}
