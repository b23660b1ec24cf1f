#include "scene/ThemeScene.h"

#include <string>

#include "core/GamePlay.h"
#include "platform/Engine.h"
#include "platform/MeshRenderer.h"
#include "platform/Ui.h"
#include "ui/ThemeButton.h"
#include "ui/ThemeManager.h"

namespace {

// The light surface of the theme panel: the theme colours its words and icons with the
// (always dark) background colour, so they stand on a light ground.
constexpr Color kSurface = Color::Hex(0xeceae4);
constexpr Color kCard = Color::Hex(0xfbfaf6);

SceneObject* Child(SceneObject* parent, const char* name) { return parent ? parent->FindDescendant(name) : nullptr; }

template <class T>
T* On(SceneObject* obj) {
    return obj ? obj->GetComponent<T>() : nullptr;
}

Image* ImageOf(SceneObject* parent, const char* name) { return On<Image>(Child(parent, name)); }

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

ThemeManager* ThemeScene::Build(Engine& e, const std::vector<ThemePtr>& themes) {
    SceneObject* managerObj = e.CreateObject("ThemeManager");
    auto* tm = managerObj->AddComponent<ThemeManager>();
    tm->theme = themes;
    tm->camera = e.mainCamera;
    if (auto* gp = On<GamePlay>(e.Find("GamePlay"))) tm->boardTileColor = gp->boardTileColor;

    SceneObject* home = e.Find("HomePanel");
    tm->homePanelImage = On<Image>(home);
    tm->playButtonImage = ImageOf(home, "Play");
    tm->themeButtonImage = ImageOf(home, "Theme");
    tm->settingButtonImage = ImageOf(home, "Settings");
    tm->leaderBoardButtonImage = ImageOf(home, "Leaderboard");
    tm->rateButtonImage = ImageOf(home, "Rate");
    tm->shareButtonImage = ImageOf(home, "Share");
    tm->musicButtonImage = ImageOf(home, "Music");
    tm->soundButtonImage = ImageOf(home, "Sound");
    tm->vaibrationButtonImage = ImageOf(home, "Vibrate");
    tm->gameNameStrokImage = ImageOf(home, "TitleStroke");
    tm->gameNameStrokImage2 = ImageOf(home, "TitleStroke2");
    tm->gameNameStrokImage2Outline = On<Outline>(Child(home, "TitleStroke2"));

    SceneObject* play = e.Find("GamePlayPanel");
    tm->homeButtonImage = ImageOf(play, "Home");
    tm->restartButtonImage = ImageOf(play, "Restart");

    SceneObject* over = e.Find("GameOverPanel");
    tm->gameOverPanelImage = On<Image>(over);
    tm->gameOverRestartButtonImage = ImageOf(over, "Restart");
    tm->gameOverHomeButtonImage = ImageOf(over, "Home");
    tm->gameOverleaderBoardButtonImage = ImageOf(over, "Leaderboard");
    tm->gameOverrateButtonImage = ImageOf(over, "Rate");
    tm->gameOvershareButtonImage = ImageOf(over, "Share");
    tm->gameOverTileStrokImage = ImageOf(over, "TileStroke");
    tm->gameOverTileStrokImage2 = ImageOf(over, "TileStroke2");

    tm->loadignPanelImage = On<Image>(e.Find("LoadingPanel"));

    SceneObject* update = e.Find("UpdatePanel");
    tm->updateButtonImage = ImageOf(update, "Update");
    tm->okayButtonImage = ImageOf(update, "Okay");

    SceneObject* themePanel = e.Find("ThemePanel");
    SceneObject* content = themePanel ? themePanel->GetChild(0) : nullptr;
    if (SceneObject* back = Child(themePanel, "Back")) {
        // The back button's icon: its glyph child when it has one, else its own picture.
        Image* icon = On<Image>(back->GetChild(0));
        tm->backButtonIcon = icon ? icon : On<Image>(back);
    }
    if (!content) return tm;

    if (!On<Image>(themePanel) && !On<Image>(content)) {
        auto* surface = content->AddComponent<Image>();
        surface->color = kSurface;
    }
    tm->themeTitelText = On<Label>(Child(themePanel, "Title"));
    if (!tm->themeTitelText) {
        tm->themeTitelText =
            Text(e, content, "Title", {0, 760}, 110, "Themes", themes.empty() ? Color{} : themes[0]->backGroundColor);
        tm->themeTitelText->gameObject().GetComponent<RectTransform>()->sizeDelta = {900, 160};
    }

    // Two cards a row, from the top.
    Color statusColor = themes.empty() ? Color{} : themes[0]->backGroundColor;
    for (size_t i = 0; i < themes.size(); ++i) {
        float x = i % 2 == 0 ? -250.f : 250.f;
        float y = 330.f - 660.f * float(i / 2);
        tm->themeButtons.push_back(MakeButton(e, content, themes[i], int(i), {x, y}, statusColor));
    }
    return tm;
}
