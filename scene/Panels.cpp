#include "scene/Panels.h"

#include <string>

#include "platform/Engine.h"
#include "scene/JoinPrompt.h"
#include "scene/Palette.h"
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

SceneObject* Rect(Engine& e, SceneObject* parent, const std::string& name, Vec2 anchorMin, Vec2 anchorMax, Vec2 pos,
                  Vec2 size) {
    SceneObject* o = e.CreateObject(name, parent);
    auto* rt = o->AddComponent<RectTransform>();
    rt->anchorMin = anchorMin;
    rt->anchorMax = anchorMax;
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    return o;
}

SceneObject* At(Engine& e, SceneObject* parent, const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size) {
    return Rect(e, parent, name, anchor, anchor, pos, size);
}

SceneObject* Fill(Engine& e, SceneObject* parent, const std::string& name) {
    return Rect(e, parent, name, {0, 0}, {1, 1}, {0, 0}, {0, 0});
}

Image* Paint(SceneObject* o, const Sprite& sprite, bool takesPointer = true) {
    auto* img = o->AddComponent<Image>();
    img->SetSprite(sprite);
    img->raycastTarget = takesPointer;
    return img;
}

Label* Text(Engine& e, SceneObject* parent, const std::string& name, Vec2 anchor, Vec2 pos, float size,
            const std::string& text, Color color = Palette::text, float width = 900) {
    SceneObject* o = At(e, parent, name, anchor, pos, {width, size * 1.4f});
    auto* l = o->AddComponent<Label>();
    l->text = text;
    l->fontSize = size;
    l->color = color;
    return l;
}

constexpr Vec2 kCentre{0.5f, 0.5f};

// A button: its shape picture on the object, the icon on its first child and, on wide
// buttons, a caption beside the icon.
SceneObject* MakeButton(Engine& e, SceneObject* parent, const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size,
                        const Sprite& shape, const Sprite& icon, Color ink, const std::string& caption = "") {
    SceneObject* b = At(e, parent, name, anchor, pos, size);
    Paint(b, shape);
    b->AddComponent<Button>();
    if (caption.empty()) {
        // A glyph picture's colour tints its glyph: white leaves the ink as it is.
        Image* glyph = Paint(Fill(e, b, "Icon"), icon, false);
        glyph->color = Color{1, 1, 1, 1};
        glyph->iconColor = ink;
        glyph->iconScale = 0.55f;
    } else {
        // Icon and caption side by side, measured and centred together, clear of the rounded ends.
        float h = size.y;
        auto* row = b->AddComponent<ContentRow>();
        row->padding = h * 0.32f;
        row->spacing = h * 0.14f;
        Image* glyph = Paint(At(e, b, "Icon", kCentre, {0, 0}, {h, h}), icon, false);
        glyph->color = Color{1, 1, 1, 1};
        glyph->iconColor = ink;
        glyph->iconScale = 0.5f;
        Text(e, b, "Text", kCentre, {0, 0}, h * 0.36f, caption, ink, size.x);
    }
    return b;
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

Panels::Built Panels::Build(Engine& e, ShareOnSocialMedia* share) {
    const Sprites& s = DefaultSprites();
    const Color dark = Palette::background, light = Palette::text;
    Built made;
    SceneObject* canvas = made.canvas = e.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    auto* ui = made.ui = canvas->AddComponent<UIManager>();
    ui->fadeIn = Palette::background;
    ui->fadeOut = Palette::background.WithAlpha(0);
    auto on = [](SceneObject* b, std::function<void()> handler) {
        b->GetComponent<Button>()->AddListener(std::move(handler));
    };
    auto face = [](SceneObject* b) { return b->GetComponent<Image>(); };
    // With an online board to join, the first press asks first.
    auto showLeaderboard = [] { JoinPrompt::OpenLeaderboard(); };
    auto shareGame = [share] {
        if (share) share->ShareGame();
    };
    // A button's glyph and caption (its children) drawn in the background colour.
    auto inkOf = [&made](SceneObject* b) {
        for (auto& part : b->children()) {
            if (auto* i = part->GetComponent<Image>()) made.backgroundImages.push_back(i);
            if (auto* l = part->GetComponent<Label>()) made.backgroundTexts.push_back(l);
        }
    };

    // Home: the title, the best score, play and theme, and the row of small services.
    SceneObject* home = Fill(e, canvas, "HomePanel");
    made.homeBackground = Paint(home, Shape("HomeBackground", Picture::Rect, Palette::background));
    made.titleStroke = Paint(At(e, home, "TitleStroke", kCentre, {0, 650}, {620, 14}), s.titleStroke, false);
    Text(e, home, "Title", kCentre, {0, 540}, 140, "Tessaline", light, 1000);
    Image* stroke2 = made.titleStroke2 =
        Paint(At(e, home, "TitleStroke2", kCentre, {0, 430}, {420, 14}), s.titleStroke, false);
    auto* glow = made.titleStroke2Glow = stroke2->gameObject().AddComponent<Outline>();
    glow->effectColor = Palette::accent.WithAlpha(0.5f);
    glow->effectDistance = {4, -4};
    Text(e, home, "BestCaption", kCentre, {0, 330}, 52, "BEST", Palette::textMuted);
    ui->homeHighScoreText = Text(e, home, "HighScore", kCentre, {0, 250}, 96, "0", Palette::accent);
    made.accentTexts.push_back(ui->homeHighScoreText);
    SceneObject* b =
        MakeButton(e, home, "Play", kCentre, {0, 20}, {520, 200}, s.largeButton, s.playIcon, light, "Play");
    on(b, [ui] { ui->PlayButton(); });
    made.play = face(b);
    b = MakeButton(e, home, "Theme", kCentre, {0, -220}, {430, 150}, s.semiLargeButton, s.themeIcon, light, "Themes");
    on(b, [ui] { ui->ThemeButton(); });
    made.theme = face(b);
    b = MakeButton(e, home, "Settings", kCentre, {kRowX[0], -560}, {190, 190}, s.mediumButton, s.settingsIcon, light);
    on(b, [ui] { ui->SettingButton(); });
    made.settings = face(b);
    b = MakeButton(e, home, "Leaderboard", kCentre, {kRowX[1], -560}, {190, 190}, s.mediumButton, s.leaderboardIcon,
                   light);
    on(b, showLeaderboard);
    made.leaderboard = face(b);
    b = MakeButton(e, home, "Rate", kCentre, {kRowX[2], -560}, {190, 190}, s.mediumButton, s.rateIcon, light);
    on(b, [ui] { ui->RateUsButton(); });
    made.rate = face(b);
    b = MakeButton(e, home, "Share", kCentre, {kRowX[3], -560}, {190, 190}, s.mediumButton, s.shareIcon, light);
    on(b, shareGame);
    made.share = face(b);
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
        SceneObject* t =
            MakeButton(e, home, toggle.name, kCentre, {kRowX[0], y}, {176, 176}, s.smallButton, *toggle.icon, light);
        t->SetActive(false);
        ui->settingButtons.push_back(t);
        *toggle.made = t->GetComponent<Button>();
        y += 186;
    }

    // Theme: opened over the home panel; its content slides in from the right.
    SceneObject* theme = Fill(e, canvas, "ThemePanel");
    SceneObject* content = made.themeContent = Fill(e, theme, "Content");
    Paint(content, Shape("ThemeBackground", Picture::Rect, Palette::panel));
    SceneObject* header = Rect(e, content, "Header", {0, 1}, {1, 1}, {0, -120}, {0, 240});
    made.accentImages.push_back(Paint(header, Shape("ThemeHeader", Picture::Rect, Palette::accent)));
    made.themeTitle = Text(e, content, "Title", {0.5f, 1}, {0, -120}, 90, "Themes", dark, 600);
    b = MakeButton(e, content, "Back", {0, 1}, {110, -120}, {150, 150},
                   Shape("BackButton", Picture::Circle, Palette::accent), s.backIcon, dark);
    on(b, [ui] { ui->BackButton(); });
    made.backIcon = b->GetChild(0)->GetComponent<Image>();  // the glyph over the face
    made.accentImages.push_back(face(b));
    inkOf(b);
    Rect(e, content, "Buttons", {0, 0}, {1, 1}, {0, -120}, {-80, -280});

    // Game-play: over the 3D board, so only its buttons take the pointer.
    SceneObject* play = Fill(e, canvas, "GamePlayPanel");
    b = MakeButton(e, play, "Home", {0, 1}, {125, -125}, {170, 170}, s.squareButton, s.homeIcon, light);
    on(b, [ui] { ui->HomeButton(int(DisplayPanel::GamePlayPanel)); });
    made.home = face(b);
    ui->gamePlayScoreText = Text(e, play, "Score", {0.5f, 1}, {0, -130}, 130, "0", light, 600);
    ui->realGameGamePlayPanelObj = Fill(e, play, "RealGame");
    b = MakeButton(e, ui->realGameGamePlayPanelObj, "Restart", {1, 1}, {-125, -125}, {170, 170}, s.squareButton,
                   s.restartIcon, light);
    on(b, [ui] { ui->RestartGame(); });
    made.restart = face(b);
    made.playBest =
        Text(e, ui->realGameGamePlayPanelObj, "Best", {0.5f, 1}, {0, -262}, 52, "BEST 0", Palette::textMuted, 600);
    ui->tutorialGameGamePlayPanelObj = Fill(e, play, "Tutorial");
    Text(e, ui->tutorialGameGamePlayPanelObj, "Message", {0.5f, 1}, {0, -330}, 60, "", light, 980);

    // Position 3 of the panel list: a panel nothing switches on.
    SceneObject* unused = Fill(e, canvas, "UnusedPanel");

    // Game over: the score counting up, the best score, restart and the row of services.
    SceneObject* over = Fill(e, canvas, "GameOverPanel");
    made.gameOverBackground = Paint(over, Shape("GameOverBackground", Picture::Rect, Palette::background));
    made.gameOverTitleStroke = Paint(At(e, over, "TitleStroke", kCentre, {0, 700}, {520, 14}), s.titleStroke, false);
    Text(e, over, "Title", kCentre, {0, 610}, 120, "Game Over", light, 1000);
    made.gameOverTitleStroke2 = Paint(At(e, over, "TitleStroke2", kCentre, {0, 520}, {360, 14}), s.titleStroke, false);
    Text(e, over, "ScoreCaption", kCentre, {0, 400}, 52, "SCORE", Palette::textMuted);
    ui->gameOverScoreText = Text(e, over, "Score", kCentre, {0, 280}, 180, "0", light);
    Text(e, over, "BestCaption", kCentre, {0, 130}, 52, "BEST", Palette::textMuted);
    ui->gameOverHighScoreText = Text(e, over, "HighScore", kCentre, {0, 50}, 90, "0", Palette::accent);
    made.accentTexts.push_back(ui->gameOverHighScoreText);
    b = MakeButton(e, over, "Restart", kCentre, {0, -200}, {520, 200}, s.largeButton, s.restartIcon, light, "Restart");
    on(b, [ui] { ui->RestartGame(); });
    made.gameOverRestart = face(b);
    b = MakeButton(e, over, "Home", kCentre, {kRowX[0], -520}, {190, 190}, s.mediumButton, s.homeIcon, light);
    on(b, [ui] { ui->HomeButton(int(DisplayPanel::GameOverPanel)); });
    made.gameOverHome = face(b);
    b = MakeButton(e, over, "Leaderboard", kCentre, {kRowX[1], -520}, {190, 190}, s.mediumButton, s.leaderboardIcon,
                   light);
    on(b, showLeaderboard);
    made.gameOverLeaderboard = face(b);
    b = MakeButton(e, over, "Rate", kCentre, {kRowX[2], -520}, {190, 190}, s.mediumButton, s.rateIcon, light);
    on(b, [ui] { ui->RateUsButton(); });
    made.gameOverRate = face(b);
    b = MakeButton(e, over, "Share", kCentre, {kRowX[3], -520}, {190, 190}, s.mediumButton, s.shareIcon, light);
    on(b, shareGame);
    made.gameOverShare = face(b);

    // Tutorial complete: a card over the game-play panel; the dim keeps the board from play.
    SceneObject* done = Fill(e, canvas, "TutorialCompletePanel");
    // The panel slides in from the right, from at least a screen's width away; its veil reaches
    // that far and more out to the left, so that it covers the whole screen from the first frame
    // of the slide and only the card is seen to move.
    constexpr float kVeilReach = 2000;
    Paint(Rect(e, done, "Veil", {-1, 0}, {1, 1}, {-kVeilReach * 0.5f, 0}, {kVeilReach, 0}), s.dim);
    SceneObject* card = At(e, done, "Card", kCentre, {0, 0}, {860, 760});
    Paint(card, s.card);
    made.accentTexts.push_back(Text(e, card, "Title", kCentre, {0, 230}, 100, "Well done!", Palette::accent, 800));
    // Two lines of text: a rectangle as tall as both, so that they keep their size.
    Label* doneMessage =
        Text(e, card, "Message", kCentre, {0, 60}, 54, "Tutorial complete.\nNow the real game begins.", light, 780);
    doneMessage->gameObject().GetComponent<RectTransform>()->sizeDelta.y = 54 * 1.4f * 2;
    b = MakeButton(e, card, "Continue", kCentre, {0, -210}, {580, 180},
                   Shape("ContinueButton", Picture::Pill, Palette::accent), s.continueIcon, dark, "Continue");
    on(b, [ui] { ui->TutorialCompleteButton(); });
    made.accentImages.push_back(face(b));
    inkOf(b);

    ui->allPanels = {home, theme, play, unused, over, done};
    for (SceneObject* p : ui->allPanels) p->SetActive(false);
    home->SetActive(true);

    // The update prompt: over everything but the curtain; shown by the remote settings.
    SceneObject* update = Fill(e, canvas, "UpdatePanel");
    Paint(update, s.dim);
    SceneObject* updateCard = At(e, update, "Card", kCentre, {0, 0}, {960, 700});
    Paint(updateCard, s.card);
    made.accentTexts.push_back(
        Text(e, updateCard, "Title", kCentre, {0, 220}, 84, "New version", Palette::accent, 800));
    // Its base size is the announcement's headline: above the <size=60> of the sentence under it.
    ui->updateMessageText =
        Text(e, updateCard, "Message", kCentre, {0, 60}, 72, "A new version of Tessaline is available.", light, 780);
    // Room for the announcement's three lines, the sentence and the version at their own size.
    ui->updateMessageText->gameObject().GetComponent<RectTransform>()->sizeDelta = {800, 250};
    // It wraps before it shrinks far: held sideways, a phone's canvas is small enough that a
    // sentence shrunk to one line would read under 12 pixels.
    ui->updateMessageText->minScale = 0.9f;
    const Sprite updateButton = Shape("UpdateButton", Picture::Pill, Palette::accent);
    // Each button wide enough for its caption at full size: the pair reads as one size.
    b = MakeButton(e, updateCard, "Update", kCentre, {-230, -200}, {420, 150}, updateButton, s.continueIcon, dark,
                   "Update");
    on(b, [ui] { ui->UpdateButton(); });
    made.update = face(b);
    inkOf(b);
    b = MakeButton(e, updateCard, "Okay", kCentre, {230, -200}, {420, 150}, updateButton, s.backIcon, dark, "Okay");
    // Okay leaves the prompt for now; the next launch asks again.
    on(b, [ui] {
        if (AudioManager* audio = AudioManager::I()) {
            audio->PlaySound(SoundType2::ButtonClickSound);
            audio->ButtonVibratiion();
        }
        ui->updatePanel->SetActive(false);
    });
    made.okay = face(b);
    inkOf(b);
    update->SetActive(false);
    ui->updatePanel = update;

    // The fade curtain, last so that it lies over everything and swallows presses while it is up.
    SceneObject* fade = Fill(e, canvas, "FadePanel");
    ui->animationPanel = Paint(fade, Shape("Curtain", Picture::Rect, ui->fadeOut));
    fade->SetActive(false);
    return made;
}
