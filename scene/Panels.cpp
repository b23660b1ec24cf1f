#include "scene/Panels.h"

#include <functional>
#include <string>

#include "platform/engine/Engine.h"
#include "scene/JoinPrompt.h"
#include "scene/Palette.h"
#include "scene/UiBuild.h"
#include "services/LeaderBoard.h"
#include "services/ShareOnSocialMedia.h"
#include "ui/AudioManager.h"
#include "ui/UIManager.h"

// Laid out on the canvas's portrait reference of 1080 x 1920 units. Panels fill the canvas;
// their parts are anchored to the centre or to an edge, so a wider window only adds margin.

namespace {

Sprite Shape(const char* name, Picture picture, Color color) {
    Sprite s;
    s.name = name;
    s.picture = picture;
    s.color = color;
    s.iconColor = color;
    return s;
}

Sprite Glyph(const char* name, unsigned codePoint, Color color = Palette::text) {
    Sprite s;
    s.name = name;
    s.picture = Picture::Icon;
    s.icon = codePoint;
    s.color = color;
    s.iconColor = color;
    return s;
}

// Code points of the Material Design Icons font.
namespace MaterialIcon {
constexpr unsigned playArrow = 0xe037, home = 0xe88a, refresh = 0xe5d5, palette = 0xe40a, settings = 0xe8b8,
                   leaderboard = 0xf20c, star = 0xe838, share = 0xe80d, musicNote = 0xe405, volumeUp = 0xe050,
                   vibration = 0xe62d, arrowBack = 0xe5c4, check = 0xe5ca;
}

// A row of four round buttons across the bottom of a screen.
constexpr float kRowX[] = {-360, -120, 120, 360};

}  // namespace

const Panels::Sprites& Panels::DefaultSprites() {
    static const Sprites s = [] {
        Sprites k;
        k.largeButton = Shape("LargeButton", Picture::Pill, Palette::buttonLarge);
        k.semiLargeButton = Shape("SemiLargeButton", Picture::Pill, Palette::buttonSemiLarge);
        k.mediumButton = Shape("MediumButton", Picture::Circle, Palette::buttonMedium);
        k.smallButton = Shape("SmallButton", Picture::Circle, Palette::buttonSmall);
        k.squareButton = Shape("SquareButton", Picture::RoundedRect, Palette::buttonSquare);
        k.card = Shape("Card", Picture::RoundedRect, Palette::panel);
        k.dim = Shape("Dim", Picture::Rect, Palette::dim);
        k.titleStroke = Shape("TitleStroke", Picture::Pill, Palette::accent);
        k.playIcon = Glyph("PlayIcon", MaterialIcon::playArrow);
        k.homeIcon = Glyph("HomeIcon", MaterialIcon::home);
        k.restartIcon = Glyph("RestartIcon", MaterialIcon::refresh);
        k.themeIcon = Glyph("ThemeIcon", MaterialIcon::palette);
        k.settingsIcon = Glyph("SettingsIcon", MaterialIcon::settings);
        k.leaderboardIcon = Glyph("LeaderboardIcon", MaterialIcon::leaderboard);
        k.rateIcon = Glyph("RateIcon", MaterialIcon::star);
        k.shareIcon = Glyph("ShareIcon", MaterialIcon::share);
        k.musicIcon = Glyph("MusicIcon", MaterialIcon::musicNote);
        k.soundIcon = Glyph("SoundIcon", MaterialIcon::volumeUp);
        k.vibrateIcon = Glyph("VibrateIcon", MaterialIcon::vibration);
        k.backIcon = Glyph("BackIcon", MaterialIcon::arrowBack);
        k.continueIcon = Glyph("ContinueIcon", MaterialIcon::check);
        return k;
    }();
    return s;
}

namespace {

// One builder a screen, in the order their objects are made: each puts its panel on the canvas
// and hands the managers what they dress and drive through `made`.
struct Screens {
    Engine& e;
    const Panels::Sprites& s;
    Panels::Built& made;
    UIManager* ui;
    ShareOnSocialMedia* share;
    const Color dark = Palette::background, light = Palette::text;

    static void On(SceneObject* b, std::function<void()> handler) {
        b->GetComponent<Button>()->AddListener(std::move(handler));
    }
    static Image* Face(SceneObject* b) { return b->GetComponent<Image>(); }
    // With an online board to join, the first press asks first.
    static void ShowLeaderboard() { JoinPrompt::OpenLeaderboard(); }
    // The share buttons' handler: it outlives the builder.
    std::function<void()> ShareGame() const {
        return [share = share] {
            if (share) share->ShareGame();
        };
    }
    // A button's glyph and caption (its children) drawn in the background colour.
    void InkOf(SceneObject* b) {
        for (auto& part : b->children()) {
            if (auto* i = part->GetComponent<Image>()) made.backgroundImages.push_back(i);
            if (auto* l = part->GetComponent<Label>()) made.backgroundTexts.push_back(l);
        }
    }

    SceneObject* HomePanel(SceneObject* canvas) {
        // Home: the title, the best score, play and theme, and the row of small services.
        SceneObject* home = Fill(e, canvas, "HomePanel");
        made.homeBackground = Paint(home, Shape("HomeBackground", Picture::Rect, Palette::background));
        made.titleStroke =
            Paint(AnchoredRect(e, home, "TitleStroke", kCentre, {0, 650}, {620, 14}), s.titleStroke, false);
        MakeLabel(e, home, "Title", kCentre, {0, 540}, 140, "Tessaline", light, 1000);
        Image* stroke2 = made.titleStroke2 =
            Paint(AnchoredRect(e, home, "TitleStroke2", kCentre, {0, 430}, {420, 14}), s.titleStroke, false);
        auto* glow = made.titleStroke2Glow = stroke2->gameObject().AddComponent<Outline>();
        glow->effectColor = Palette::accent.WithAlpha(0.5f);
        glow->effectDistance = {4, -4};
        MakeLabel(e, home, "BestCaption", kCentre, {0, 330}, 52, "BEST", Palette::textMuted);
        ui->homeHighScoreText = MakeLabel(e, home, "HighScore", kCentre, {0, 250}, 96, "0", Palette::accent);
        made.accentTexts.push_back(ui->homeHighScoreText);
        SceneObject* b =
            MakeButton(e, home, "Play", kCentre, {0, 20}, {520, 200}, s.largeButton, s.playIcon, light, "Play");
        On(b, [ui = ui] { ui->PlayButton(); });
        made.play = Face(b);
        b = MakeButton(e, home, "Theme", kCentre, {0, -220}, {430, 150}, s.semiLargeButton, s.themeIcon, light,
                       "Themes");
        On(b, [ui = ui] { ui->ThemeButton(); });
        made.theme = Face(b);
        b = MakeButton(e, home, "Settings", kCentre, {kRowX[0], -560}, {190, 190}, s.mediumButton, s.settingsIcon,
                       light);
        On(b, [ui = ui] { ui->SettingButton(); });
        made.settings = Face(b);
        b = MakeButton(e, home, "Leaderboard", kCentre, {kRowX[1], -560}, {190, 190}, s.mediumButton, s.leaderboardIcon,
                       light);
        On(b, ShowLeaderboard);
        made.leaderboard = Face(b);
        b = MakeButton(e, home, "Rate", kCentre, {kRowX[2], -560}, {190, 190}, s.mediumButton, s.rateIcon, light);
        On(b, [ui = ui] { ui->RateUsButton(); });
        made.rate = Face(b);
        b = MakeButton(e, home, "Share", kCentre, {kRowX[3], -560}, {190, 190}, s.mediumButton, s.shareIcon, light);
        On(b, ShareGame());
        made.share = Face(b);
        // The settings menu unfolds upwards from its button, nearest first; hidden until then.
        const struct {
            const char* name;
            const Sprite* icon;
            Button** made;
        } toggles[] = {{"Music", &s.musicIcon, &made.music},
                       {"Sound", &s.soundIcon, &made.sound},
                       {"Vibrate", &s.vibrateIcon, &made.vibrate}};
        // Big enough for a thumb on a phone held sideways, where the canvas is drawn smallest.
        float y = -375;
        for (auto& toggle : toggles) {
            SceneObject* t = MakeButton(e, home, toggle.name, kCentre, {kRowX[0], y}, {176, 176}, s.smallButton,
                                        *toggle.icon, light);
            t->SetActive(false);
            ui->settingButtons.push_back(t);
            *toggle.made = t->GetComponent<Button>();
            y += 186;
        }

        return home;
    }

    SceneObject* ThemePanel(SceneObject* canvas) {
        // Theme: opened over the home panel; its content slides in from the right.
        SceneObject* theme = Fill(e, canvas, "ThemePanel");
        SceneObject* content = made.themeContent = Fill(e, theme, "Content");
        Paint(content, Shape("ThemeBackground", Picture::Rect, Palette::panel));
        SceneObject* header = StretchedRect(e, content, "Header", {0, 1}, {1, 1}, {0, -120}, {0, 240});
        made.accentImages.push_back(Paint(header, Shape("ThemeHeader", Picture::Rect, Palette::accent)));
        made.themeTitle = MakeLabel(e, content, "Title", {0.5f, 1}, {0, -120}, 90, "Themes", dark, 600);
        SceneObject* b = MakeButton(e, content, "Back", {0, 1}, {110, -120}, {150, 150},
                                    Shape("BackButton", Picture::Circle, Palette::accent), s.backIcon, dark);
        On(b, [ui = ui] { ui->BackButton(); });
        made.backIcon = b->GetChild(0)->GetComponent<Image>();  // the glyph over the face
        made.accentImages.push_back(Face(b));
        InkOf(b);
        StretchedRect(e, content, "Buttons", {0, 0}, {1, 1}, {0, -120}, {-80, -280});

        return theme;
    }

    SceneObject* GamePlayPanel(SceneObject* canvas) {
        // Game-play: over the 3D board, so only its buttons take the pointer.
        SceneObject* play = Fill(e, canvas, "GamePlayPanel");
        SceneObject* b =
            MakeButton(e, play, "Home", {0, 1}, {125, -125}, {170, 170}, s.squareButton, s.homeIcon, light);
        On(b, [ui = ui] { ui->HomeButton(int(DisplayPanel::GamePlayPanel)); });
        made.home = Face(b);
        ui->gamePlayScoreText = MakeLabel(e, play, "Score", {0.5f, 1}, {0, -130}, 130, "0", light, 600);
        ui->realGameGamePlayPanelObj = Fill(e, play, "RealGame");
        b = MakeButton(e, ui->realGameGamePlayPanelObj, "Restart", {1, 1}, {-125, -125}, {170, 170}, s.squareButton,
                       s.restartIcon, light);
        On(b, [ui = ui] { ui->RestartGame(); });
        made.restart = Face(b);
        made.playBest = MakeLabel(e, ui->realGameGamePlayPanelObj, "Best", {0.5f, 1}, {0, -262}, 52, "BEST 0",
                                  Palette::textMuted, 600);
        ui->tutorialGameGamePlayPanelObj = Fill(e, play, "Tutorial");
        MakeLabel(e, ui->tutorialGameGamePlayPanelObj, "Message", {0.5f, 1}, {0, -330}, 60, "", light, 980);

        return play;
    }

    SceneObject* GameOverPanel(SceneObject* canvas) {
        // Game over: the score counting up, the best score, restart and the row of services.
        SceneObject* over = Fill(e, canvas, "GameOverPanel");
        made.gameOverBackground = Paint(over, Shape("GameOverBackground", Picture::Rect, Palette::background));
        made.gameOverTitleStroke =
            Paint(AnchoredRect(e, over, "TitleStroke", kCentre, {0, 700}, {520, 14}), s.titleStroke, false);
        MakeLabel(e, over, "Title", kCentre, {0, 610}, 120, "Game Over", light, 1000);
        made.gameOverTitleStroke2 =
            Paint(AnchoredRect(e, over, "TitleStroke2", kCentre, {0, 520}, {360, 14}), s.titleStroke, false);
        MakeLabel(e, over, "ScoreCaption", kCentre, {0, 400}, 52, "SCORE", Palette::textMuted);
        ui->gameOverScoreText = MakeLabel(e, over, "Score", kCentre, {0, 280}, 180, "0", light);
        MakeLabel(e, over, "BestCaption", kCentre, {0, 130}, 52, "BEST", Palette::textMuted);
        ui->gameOverHighScoreText = MakeLabel(e, over, "HighScore", kCentre, {0, 50}, 90, "0", Palette::accent);
        made.accentTexts.push_back(ui->gameOverHighScoreText);
        SceneObject* b = MakeButton(e, over, "Restart", kCentre, {0, -200}, {520, 200}, s.largeButton, s.restartIcon,
                                    light, "Restart");
        On(b, [ui = ui] { ui->RestartGame(); });
        made.gameOverRestart = Face(b);
        b = MakeButton(e, over, "Home", kCentre, {kRowX[0], -520}, {190, 190}, s.mediumButton, s.homeIcon, light);
        On(b, [ui = ui] { ui->HomeButton(int(DisplayPanel::GameOverPanel)); });
        made.gameOverHome = Face(b);
        b = MakeButton(e, over, "Leaderboard", kCentre, {kRowX[1], -520}, {190, 190}, s.mediumButton, s.leaderboardIcon,
                       light);
        On(b, ShowLeaderboard);
        made.gameOverLeaderboard = Face(b);
        b = MakeButton(e, over, "Rate", kCentre, {kRowX[2], -520}, {190, 190}, s.mediumButton, s.rateIcon, light);
        On(b, [ui = ui] { ui->RateUsButton(); });
        made.gameOverRate = Face(b);
        b = MakeButton(e, over, "Share", kCentre, {kRowX[3], -520}, {190, 190}, s.mediumButton, s.shareIcon, light);
        On(b, ShareGame());
        made.gameOverShare = Face(b);

        return over;
    }

    SceneObject* TutorialCompletePanel(SceneObject* canvas) {
        // Tutorial complete: a card over the game-play panel; the dim keeps the board from play.
        SceneObject* done = Fill(e, canvas, "TutorialCompletePanel");
        // The panel slides in from the right, from at least a screen's width away; its veil reaches
        // that far and more out to the left, so that it covers the whole screen from the first frame
        // of the slide and only the card is seen to move.
        constexpr float kVeilReach = 2000;
        Paint(StretchedRect(e, done, "Veil", {-1, 0}, {1, 1}, {-kVeilReach * 0.5f, 0}, {kVeilReach, 0}), s.dim);
        SceneObject* card = AnchoredRect(e, done, "Card", kCentre, {0, 0}, {860, 760});
        Paint(card, s.card);
        made.accentTexts.push_back(
            MakeLabel(e, card, "Title", kCentre, {0, 230}, 100, "Well done!", Palette::accent, 800));
        // Two lines of text: a rectangle as tall as both, so that they keep their size.
        Label* doneMessage = MakeLabel(e, card, "Message", kCentre, {0, 60}, 54,
                                       "Tutorial complete.\nNow the real game begins.", light, 780);
        doneMessage->gameObject().GetComponent<RectTransform>()->sizeDelta.y = 54 * 1.4f * 2;
        SceneObject* b =
            MakeButton(e, card, "Continue", kCentre, {0, -210}, {580, 180},
                       Shape("ContinueButton", Picture::Pill, Palette::accent), s.continueIcon, dark, "Continue");
        On(b, [ui = ui] { ui->TutorialCompleteButton(); });
        made.accentImages.push_back(Face(b));
        InkOf(b);

        return done;
    }

    void UpdatePanel(SceneObject* canvas) {
        // The update prompt: over everything but the curtain; shown by the remote settings.
        SceneObject* update = Fill(e, canvas, "UpdatePanel");
        Paint(update, s.dim);
        SceneObject* updateCard = AnchoredRect(e, update, "Card", kCentre, {0, 0}, {960, 700});
        Paint(updateCard, s.card);
        made.accentTexts.push_back(
            MakeLabel(e, updateCard, "Title", kCentre, {0, 220}, 84, "New version", Palette::accent, 800));
        // Its base size is the announcement's headline: above the <size=60> of the sentence under it.
        ui->updateMessageText = MakeLabel(e, updateCard, "Message", kCentre, {0, 60}, 72,
                                          "A new version of Tessaline is available.", light, 780);
        // Room for the announcement's three lines, the sentence and the version at their own size.
        ui->updateMessageText->gameObject().GetComponent<RectTransform>()->sizeDelta = {800, 250};
        // It wraps before it shrinks far: held sideways, a phone's canvas is small enough that a
        // sentence shrunk to one line would read under 12 pixels.
        ui->updateMessageText->minScale = 0.9f;
        const Sprite updateButton = Shape("UpdateButton", Picture::Pill, Palette::accent);
        // Each button wide enough for its caption at full size: the pair reads as one size.
        SceneObject* b = MakeButton(e, updateCard, "Update", kCentre, {-230, -200}, {420, 150}, updateButton,
                                    s.continueIcon, dark, "Update");
        On(b, [ui = ui] { ui->UpdateButton(); });
        made.update = Face(b);
        InkOf(b);
        b = MakeButton(e, updateCard, "Okay", kCentre, {230, -200}, {420, 150}, updateButton, s.backIcon, dark, "Okay");
        // Okay leaves the prompt for now; the next launch asks again.
        On(b, [ui = ui] {
            AudioManager::ClickFeedback();
            ui->updatePanel->SetActive(false);
        });
        made.okay = Face(b);
        InkOf(b);
        update->SetActive(false);
        ui->updatePanel = update;
    }

    void FadePanel(SceneObject* canvas) {
        // The fade curtain, last so that it lies over everything and swallows presses while it is up.
        SceneObject* fade = Fill(e, canvas, "FadePanel");
        ui->animationPanel = Paint(fade, Shape("Curtain", Picture::Rect, ui->fadeOut));
        fade->SetActive(false);
    }
};

}  // namespace

Panels::Built Panels::Build(Engine& e, ShareOnSocialMedia* share) {
    Built made;
    SceneObject* canvas = made.canvas = e.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    auto* ui = made.ui = canvas->AddComponent<UIManager>();
    ui->fadeIn = Palette::background;
    ui->fadeOut = Palette::background.WithAlpha(0);
    Screens screens{e, DefaultSprites(), made, ui, share};
    SceneObject* home = screens.HomePanel(canvas);
    SceneObject* theme = screens.ThemePanel(canvas);
    SceneObject* play = screens.GamePlayPanel(canvas);
    // Position 3 of the panel list: a panel nothing switches on.
    SceneObject* unused = Fill(e, canvas, "UnusedPanel");
    SceneObject* over = screens.GameOverPanel(canvas);
    SceneObject* done = screens.TutorialCompletePanel(canvas);
    ui->allPanels = {home, theme, play, unused, over, done};
    for (SceneObject* p : ui->allPanels) p->SetActive(false);
    home->SetActive(true);
    screens.UpdatePanel(canvas);
    screens.FadePanel(canvas);
    return made;
}
