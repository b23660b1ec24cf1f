#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"
#include "platform/math/Math.h"

class Image;
class Label;
class RectTransform;
class SceneObject;

enum class DisplayPanel {
    HomePanel = 0,
    ThemePanel = 1,
    GamePlayPanel = 2,
    GameOverPanel = 4,
    TutorialCompletePanel = 5
};

// Runs the interface: the panels and the flow between them, the score and the best score.
class UIManager : public ComponentOf<UIManager> {
public:
    static UIManager* I();
    // Null without a log line when there is none (see Managers.h for which to use).
    static UIManager* Find() { return instance; }

    Image* animationPanel = nullptr;
    Color fadeIn{0.1f, 0.1f, 0.12f, 1};
    Color fadeOut{0.1f, 0.1f, 0.12f, 0};
    std::vector<SceneObject*> settingButtons;
    std::vector<SceneObject*> allPanels;
    static inline UIManager* instance = nullptr;
    SceneObject* realGameGamePlayPanelObj = nullptr;
    SceneObject* tutorialGameGamePlayPanelObj = nullptr;
    int score = 0;
    Label* gamePlayScoreText = nullptr;
    Label* gameOverScoreText = nullptr;
    Label* homeHighScoreText = nullptr;
    Label* gameOverHighScoreText = nullptr;
    SceneObject* updatePanel = nullptr;
    Label* updateMessageText = nullptr;
    bool isSettingButtonShow = true;

    void Awake() override;
    void OnDestroy() override;

    // Panels and the flow between screens.
    SceneObject* GetPanel(DisplayPanel panelName);
    void PenalOn(DisplayPanel panelsName);
    void OnePenalOn(DisplayPanel panelsName);
    void OnePenalOff(DisplayPanel panelsName);
    void PanelAnim(DisplayPanel panelName);
    void FadeIn(std::function<void()> callBack);
    void FadeOut(std::function<void()> callBack);
    void PlayButton();
    void HomeButton(int num);
    void RestartGame();
    void ThemeButton();
    void BackButton();
    void TutorialCompleteButton();
    Routine SetupRealGameMenus();
    Routine ControlBoardStatus();
    void Update() override;

    // The settings menu and the screen fit.
    void SettingButton();
    Routine SettignButtonEffect();
    void SetCameraSize();
    void RateUsButton();

    // The update prompt.
    void CheckUpdateAvialable(std::string remotVersionData);
    void UpdateButton();

    // The score of the game in progress; every write relabels and raises the best score.
    int Score() const { return score; }
    void Score(int value);
    // Writes `Score` = score + points, stopping at the largest score there is instead of
    // wrapping round to a negative one.
    void AddScore(int points);
    // The best score, kept in the preferences.
    int HighScore() const;
    void HighScore(int value);
    void ScoreEffect();
    Routine ScoreIteration();

private:
    void CurtainOff();              // the last step of every fade flow
    RectTransform* ThemeContent();  // what slides on the theme panel
    Vec2 OffRight();                // where a sliding panel starts and ends, just off the screen
};
