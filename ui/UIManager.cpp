#include "ui/UIManager.h"

#include <string>

#include "platform/Engine.h"
#include "platform/Ui.h"

UIManager* UIManager::I() {
    if (!instance && Engine::Current()) Engine::Current()->log.Error("UIManager is Null");
    return instance;
}

void UIManager::Awake() {
    instance = this;
    engine().input.multiTouchEnabled = false;
    HighScore(HighScore());
}

void UIManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

static void Show(Label* label, long long value) {
    if (label) label->text = std::to_string(value);
}

void UIManager::Score(int value) {
    score = value;
    Show(gamePlayScoreText, value);
    Show(gameOverScoreText, value);
    if (score > HighScore()) HighScore(score);
}

int UIManager::HighScore() const { return engine().prefs.GetInt("HighScore", 0); }

void UIManager::HighScore(int value) {
    engine().prefs.SetInt("HighScore", value);
    Show(homeHighScoreText, value);
    Show(gameOverHighScoreText, value);
}

void UIManager::ScoreEffect() { StartCoroutine(ScoreIteration()); }

Routine UIManager::ScoreIteration() {
    Show(gameOverScoreText, 0);
    co_await WaitForSecondsRealtime(1);
    // Counted in 64 bits so that doubling past the largest scores cannot overflow.
    for (long long n = 1; n <= score; n *= 2) {
        Show(gameOverScoreText, n);
        co_await WaitForEndOfFrame{};
    }
    Show(gameOverScoreText, score);
}

// The screens, their flows and the settings menu come with the panels; until then they do nothing.
SceneObject* UIManager::GetPanel(DisplayPanel panelName) { return allPanels.at(size_t(panelName)); }
void UIManager::PenalOn(DisplayPanel) {}
void UIManager::OnePenalOn(DisplayPanel) {}
void UIManager::OnePenalOff(DisplayPanel) {}
void UIManager::PanelAnim(DisplayPanel) {}
void UIManager::FadeIn(std::function<void()> callBack) {
    if (callBack) callBack();
}
void UIManager::FadeOut(std::function<void()> callBack) {
    if (callBack) callBack();
}
void UIManager::PlayButton() {}
void UIManager::HomeButton(int) {}
void UIManager::RestartGame() {}
void UIManager::ThemeButton() {}
void UIManager::BackButton() {}
void UIManager::TutorialCompleteButton() {}
Routine UIManager::SetupRealGameMenus() { co_return; }
Routine UIManager::ControlBoardStatus() { co_return; }
void UIManager::Update() {}
