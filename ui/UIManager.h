#pragma once

#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Routine.h"

class Image;
class Label;
class SceneObject;

enum class DisplayPanel { HomePanel = 0, ThemePanel = 1, GamePlayPanel = 2, GameOverPanel = 4, TutorialCompletePanel = 5 };

// Runs the interface: the panels and the flow between them, the score and the best score.
class UIManager : public ComponentOf<UIManager> {
public:
    static UIManager* I();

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
    bool isSettingButtonShow = false;

    void Awake() override;
    void OnDestroy() override;

    // The score of the game in progress; every write relabels and raises the best score.
    int Score() const { return score; }
    void Score(int value);
    // The best score, kept in the preferences.
    int HighScore() const;
    void HighScore(int value);
    void ScoreEffect();
    Routine ScoreIteration();
};
