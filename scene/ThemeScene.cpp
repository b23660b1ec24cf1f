#include "scene/ThemeScene.h"

#include <string>

#include "core/GamePlay.h"
#include "platform/Engine.h"
#include "platform/MeshRenderer.h"
#include "platform/Ui.h"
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

SceneObject* Rect(Engine& e, SceneObject* parent, const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size) {
    SceneObject* o = e.CreateObject(name, parent);
    auto* rt = o->AddComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = anchor;
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    return o;
}

Label* Text(Engine& e, SceneObject* parent, const std::string& name, Vec2 pos, float size, const std::string& text,
            Color color) {
    SceneObject* o = Rect(e, parent, name, {0.5f, 0.5f}, pos, {420, size * 1.4f});
    auto* l = o->AddComponent<Label>();
    l->text = text;
    l->fontSize = size;
    l->color = color;
    return l;
}

Color FirstCubeColor(const Theme& t) {
    if (t.blockPrefab.empty()) return t.nameLightColor;
    auto* mr = t.blockPrefab[0]->GetComponent<MeshRenderer>();
    return mr && mr->material ? mr->material->color : t.nameLightColor;
}

// One card of the theme panel: a preview of the board's two tiles, the background and a cube,
// the theme's name and the status label.
ThemeButton* MakeButton(Engine& e, SceneObject* content, const ThemePtr& theme, int num, Vec2 pos, Color statusColor) {
    SceneObject* obj = Rect(e, content, "Theme" + std::to_string(num), {0.5f, 0.5f}, pos, {440, 560});
    auto* face = obj->AddComponent<Image>();
    face->picture = Picture::RoundedRect;
    face->color = kCard;
    obj->AddComponent<Button>();

    SceneObject* preview = Rect(e, obj, "Preview", {0.5f, 0.5f}, {0, 60}, {360, 360});
    const struct {
        const char* name;
        Vec2 pos;
    } corners[] = {{"LeftDown", {-90, -90}}, {"LeftTop", {-90, 90}}, {"RightTop", {90, 90}}, {"RightDown", {90, -90}}};
    for (auto& c : corners) {
        auto* img = Rect(e, preview, c.name, {0.5f, 0.5f}, c.pos, {180, 180})->AddComponent<Image>();
        img->picture = Picture::Rect;
        img->raycastTarget = false;
    }
    // What the lower-left corner shows is the scene's: the theme's first cube.
    preview->GetChild(0)->GetComponent<Image>()->color = FirstCubeColor(*theme);

    Label* status = Text(e, obj, "Status", {0, -230}, 56, "Select", statusColor);
    Text(e, obj, "Name", {0, -160}, 46, theme->name, theme->backGroundColor);

    auto* button = obj->AddComponent<ThemeButton>();
    button->num = num;
    button->myTheme = theme;
    button->statusText = status;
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
        tm->themeButtons.push_back(MakeButton(e, p.themeContent, themes[i], int(i), {x, y}, statusColor));
    }
    return tm;
}
