#include "scene/ThemeScene.h"

#include <string>

#include "core/GamePlay.h"
#include "platform/engine/Engine.h"
#include "platform/engine/MeshRenderer.h"
#include "platform/ui/Ui.h"
#include "scene/UiBuild.h"
#include "ui/ThemeButton.h"
#include "ui/ThemeManager.h"

namespace {

// The light face of a theme card: the theme colours its words with the (always dark)
// background colour, so they stand on a light ground.
constexpr Color kCard = Color::Hex(0xfbfaf6);

template <class T>
T* On(SceneObject* obj) {
    return obj ? obj->GetComponent<T>() : nullptr;
}

// A card's words: a column as wide as the card's inside.
Label* Text(Engine& e, SceneObject* parent, const std::string& name, Vec2 pos, float size, const std::string& text,
            Color color) {
    return MakeLabel(e, parent, name, kCentre, pos, size, text, color, 420);
}

Color FirstCubeColor(const Theme& t) {
    if (t.blockPrefab.empty()) return t.nameLightColor;
    auto* mr = t.blockPrefab[0]->GetComponent<MeshRenderer>();
    return mr && mr->material ? mr->material->color : t.nameLightColor;
}

// One card of the theme panel: a preview of the board's two tiles, the background and a cube,
// the theme's name, a note on what it is good for, the status label, and the frame that
// marks the chosen theme's card.
ThemeButton* MakeCard(Engine& e, SceneObject* content, const ThemePtr& theme, int num, Vec2 pos, Color statusColor) {
    const Vec2 size{440, 560};
    SceneObject* obj = AnchoredRect(e, content, "Theme" + std::to_string(num), kCentre, pos, size);
    auto* face = obj->AddComponent<Image>();
    face->picture = Picture::RoundedRect;
    face->color = kCard;
    obj->AddComponent<Button>();

    SceneObject* preview = AnchoredRect(e, obj, "Preview", kCentre, {0, 160}, {210, 210});
    const struct {
        const char* name;
        Vec2 pos;
    } corners[] = {{"LeftDown", {-52.5f, -52.5f}},
                   {"LeftTop", {-52.5f, 52.5f}},
                   {"RightTop", {52.5f, 52.5f}},
                   {"RightDown", {52.5f, -52.5f}}};
    for (auto& c : corners) {
        auto* img = AnchoredRect(e, preview, c.name, kCentre, c.pos, {105, 105})->AddComponent<Image>();
        img->picture = Picture::Rect;
        img->raycastTarget = false;
    }
    // What the lower-left corner shows is the scene's: the theme's first cube.
    preview->GetChild(0)->GetComponent<Image>()->color = FirstCubeColor(*theme);

    // Every word readable on a phone held either way: 52 canvas units are 12 pixels at least.
    Label* status = Text(e, obj, "Status", {0, -222}, 54, "Select", statusColor);
    Text(e, obj, "Name", {0, 14}, 54, theme->name, theme->backGroundColor);
    if (!theme->note.empty()) {
        // Two lines of room, so that a long note wraps at its spaces rather than shrinking.
        Label* note = Text(e, obj, "Note", {0, -96}, 52, theme->note, theme->backGroundColor);
        note->gameObject().GetComponent<RectTransform>()->sizeDelta.y = 52 * 1.25f * 2;
        note->minScale = 1;
    }

    // A ring a little outside the card, shown while this theme is the chosen one.
    const float gap = 14;
    SceneObject* frameObj = AnchoredRect(e, obj, "Frame", kCentre, {0, 0}, {size.x + 2 * gap, size.y + 2 * gap});
    auto* frame = frameObj->AddComponent<Image>();
    frame->picture = Picture::RoundedRect;
    frame->cornerRadius = face->cornerRadius + gap;
    frame->border = 8;
    frame->color = theme->nameLightColor;
    frame->raycastTarget = false;
    frameObj->SetActive(false);

    auto* button = obj->AddComponent<ThemeButton>();
    button->num = num;
    button->myTheme = theme;
    button->statusText = status;
    button->selectedFrame = frameObj;
    return button;
}

}  // namespace

ThemeManager* ThemeScene::Build(Engine& e, const std::vector<ThemePtr>& themes, const Panels::Built& p,
                                const GamePlay& gp) {
    SceneObject* managerObj = e.CreateObject("ThemeManager");
    auto* tm = managerObj->AddComponent<ThemeManager>();
    tm->theme = themes;
    tm->camera = e.mainCamera;
    tm->boardTileColor = gp.boardTileColor;

    tm->homePanelImage = p.homeBackground;
    tm->playButtonImage = p.play;
    tm->themeButtonImage = p.theme;
    tm->settingButtonImage = p.settings;
    tm->leaderBoardButtonImage = p.leaderboard;
    tm->rateButtonImage = p.rate;
    tm->shareButtonImage = p.share;
    tm->musicButtonImage = On<Image>(p.music ? &p.music->gameObject() : nullptr);
    tm->soundButtonImage = On<Image>(p.sound ? &p.sound->gameObject() : nullptr);
    tm->vaibrationButtonImage = On<Image>(p.vibrate ? &p.vibrate->gameObject() : nullptr);
    tm->gameNameStrokImage = p.titleStroke;
    tm->gameNameStrokImage2 = p.titleStroke2;
    tm->gameNameStrokImage2Outline = p.titleStroke2Glow;

    tm->homeButtonImage = p.home;
    tm->restartButtonImage = p.restart;

    tm->gameOverPanelImage = p.gameOverBackground;
    tm->gameOverRestartButtonImage = p.gameOverRestart;
    tm->gameOverHomeButtonImage = p.gameOverHome;
    tm->gameOverleaderBoardButtonImage = p.gameOverLeaderboard;
    tm->gameOverrateButtonImage = p.gameOverRate;
    tm->gameOvershareButtonImage = p.gameOverShare;
    tm->gameOverTileStrokImage = p.gameOverTitleStroke;
    tm->gameOverTileStrokImage2 = p.gameOverTitleStroke2;

    // This scene has no loading panel: its curtain is the fade panel, which UIManager colours.
    tm->loadignPanelImage = nullptr;

    tm->updateButtonImage = p.update;
    tm->okayButtonImage = p.okay;

    tm->backGroundColorImages = p.backgroundImages;
    tm->backGroundColorTexts = p.backgroundTexts;
    tm->nameLightColorImages = p.accentImages;
    tm->nameLightColorTexts = p.accentTexts;

    tm->backButtonIcon = p.backIcon;
    tm->themeTitelText = p.themeTitle;
    if (!p.themeContent) return tm;

    // Two cards a row, from the top.
    Color statusColor = themes.empty() ? Color{} : themes[0]->backGroundColor;
    for (size_t i = 0; i < themes.size(); ++i) {
        float x = i % 2 == 0 ? -250.f : 250.f;
        float y = 330.f - 660.f * float(i / 2);
        tm->themeButtons.push_back(MakeCard(e, p.themeContent, themes[i], int(i), {x, y}, statusColor));
    }
    return tm;
}
