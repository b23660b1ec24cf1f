#include "scene/Panels.h"

#include <string>

#include "platform/Engine.h"
#include "platform/Ui.h"
#include "scene/Palette.h"
#include "ui/UIManager.h"

namespace {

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

SceneObject* Panel(Engine& e, SceneObject* canvas, const std::string& name) {
    SceneObject* p = Rect(e, canvas, name, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    return p;
}

Label* Text(Engine& e, SceneObject* parent, const std::string& name, Vec2 anchor, Vec2 pos, float size,
            const std::string& text, Color color = Palette::text) {
    SceneObject* o = Rect(e, parent, name, anchor, anchor, pos, {900, size * 1.4f});
    auto* l = o->AddComponent<Label>();
    l->text = text;
    l->fontSize = size;
    l->color = color;
    return l;
}

}  // namespace

SceneObject* Panels::Build(Engine& e) {
    SceneObject* canvas = e.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    auto* ui = canvas->AddComponent<UIManager>();

    SceneObject* home = Panel(e, canvas, "HomePanel");
    ui->homeHighScoreText = Text(e, home, "HighScore", {0.5f, 0.5f}, {0, 300}, 90, "0");
    SceneObject* theme = Panel(e, canvas, "ThemePanel");
    Rect(e, theme, "Content", {0, 0}, {1, 1}, {0, 0}, {0, 0});
    SceneObject* play = Panel(e, canvas, "GamePlayPanel");
    ui->gamePlayScoreText = Text(e, play, "Score", {0.5f, 1}, {0, -150}, 120, "0");
    ui->realGameGamePlayPanelObj = Rect(e, play, "RealGame", {0, 0}, {1, 1}, {0, 0}, {0, 0});
    ui->tutorialGameGamePlayPanelObj = Rect(e, play, "Tutorial", {0, 0}, {1, 1}, {0, 0}, {0, 0});
    Text(e, ui->tutorialGameGamePlayPanelObj, "Message", {0.5f, 1}, {0, -330}, 60, "");
    SceneObject* unused = Panel(e, canvas, "UnusedPanel");
    SceneObject* over = Panel(e, canvas, "GameOverPanel");
    ui->gameOverScoreText = Text(e, over, "Score", {0.5f, 0.5f}, {0, 250}, 160, "0");
    ui->gameOverHighScoreText = Text(e, over, "HighScore", {0.5f, 0.5f}, {0, 50}, 70, "0");
    SceneObject* done = Panel(e, canvas, "TutorialCompletePanel");
    ui->allPanels = {home, theme, play, unused, over, done};
    for (SceneObject* p : ui->allPanels) p->SetActive(false);
    play->SetActive(true);

    SceneObject* fade = Rect(e, canvas, "FadePanel", {0, 0}, {1, 1}, {0, 0}, {0, 0});
    auto* curtain = fade->AddComponent<Image>();
    curtain->color = Palette::background.WithAlpha(0);
    fade->SetActive(false);
    ui->animationPanel = curtain;
    return canvas;
}
