#include "ui/UIManager.h"

#include <algorithm>
#include <climits>
#include <string>

#include "core/BlockMoveMent.h"
#include "core/GamePlay.h"
#include "core/Managers.h"
#include "persistence/SaveData.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Tween.h"
#include "platform/storage/Log.h"
#include "platform/ui/Ui.h"
#include "ui/AudioManager.h"

namespace {
// Where a sliding panel waits, off the screen to the right, in canvas units: 1700 clears the
// portrait reference, and a wider screen (landscape, square) needs its whole width.
constexpr float kOffRightX = 1700;
}  // namespace

UIManager* UIManager::I() { return Managers::Get(instance, "UIManager is Null"); }

void UIManager::Awake() {
    // The newest interface wins: an earlier one (a scene loaded again) goes with its canvas.
    if (instance && instance != this && instance->HasOwner() && !instance->gameObject().IsDestroyed())
        if (SceneObject* old = engine().Find("DeleteCanvas")) engine().Destroy(old);
    gameObject().name = "DeleteCanvas";
    instance = this;
    engine().input.multiTouchEnabled = false;
    HighScore(HighScore());
    SetCameraSize();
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
    // The tutorial's points are shown but are no game's score: they never become the best.
    if (GamePlay* gp = GamePlay::Find(); gp && gp->gameType == GameType::Tutorial) return;
    if (score > HighScore()) HighScore(score);
}

void UIManager::AddScore(int points) {
    const long long sum = (long long)score + points;
    Score(int(std::clamp<long long>(sum, INT_MIN, INT_MAX)));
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

// The screens and the flow between them: panels, the fade curtain, the buttons and the back key.
SceneObject* UIManager::GetPanel(DisplayPanel panelName) { return allPanels.at(size_t(panelName)); }

void UIManager::PenalOn(DisplayPanel panelsName) {
    for (SceneObject* panel : allPanels) panel->SetActive(false);
    GetPanel(panelsName)->SetActive(true);
}

void UIManager::OnePenalOn(DisplayPanel panelsName) { GetPanel(panelsName)->SetActive(true); }

void UIManager::OnePenalOff(DisplayPanel panelsName) { GetPanel(panelsName)->SetActive(false); }

void UIManager::PanelAnim(DisplayPanel panelName) {
    auto* rect = GetPanel(panelName)->GetComponent<RectTransform>();
    rect->anchoredPosition = OffRight();
    OnePenalOn(panelName);
    engine().tweens.AnchorPos(*rect, {0, 0}, 0.5f)->SetEase(Ease::Linear);
}

void UIManager::FadeIn(std::function<void()> callBack) {
    animationPanel->gameObject().SetActive(true);
    Tween* t = engine().tweens.ImageColor(*animationPanel, fadeIn, 1);
    if (callBack) t->OnComplete(std::move(callBack));
}

void UIManager::FadeOut(std::function<void()> callBack) {
    engine().log.Info("FadeOut is called");
    animationPanel->gameObject().SetActive(true);
    Tween* t = engine().tweens.ImageColor(*animationPanel, fadeOut, 1);
    if (callBack) t->OnComplete(std::move(callBack));
}

void UIManager::CurtainOff() { animationPanel->gameObject().SetActive(false); }

void UIManager::PlayButton() {
    AudioManager::ClickFeedback();
    GamePlay::I()->isGameOver = false;
    FadeIn([this] {
        Score(0);
        GamePlay::I()->CreateGameBoard();
        PenalOn(DisplayPanel::GamePlayPanel);
        engine().log.Info("FadeInComplete");
        FadeOut([this] { CurtainOff(); });
    });
}

void UIManager::HomeButton(int num) {
    GamePlay* gp = GamePlay::I();
    if (num == int(DisplayPanel::GamePlayPanel)) {
        // Once the game has ended its board is no game to keep, and the game-over panel is on its way.
        if (gp->isGameOver) return;
        if (SaveData* save = SaveData::I()) save->Save();
    }
    // A piece still held goes back to its slot: let go later, over a board that is hidden or
    // gone, it must not be placed.
    BlockMoveMent::ReturnHeldPiece();
    gp->EndPendingGameOver();
    AudioManager::ClickFeedback();
    gp->isGameOver = false;
    // A tutorial step still pending from the last drop must not run behind the home screen:
    // the next play continues with it instead.
    gp->CancelInvoke();
    FadeIn([this] {
        GamePlay::I()->BoardStatus(false);
        PenalOn(DisplayPanel::HomePanel);
        FadeOut([this] { CurtainOff(); });
    });
}

void UIManager::RestartGame() {
    GamePlay* gp = GamePlay::I();
    if (gp->isGameOver && GetPanel(DisplayPanel::GamePlayPanel)->ActiveInHierarchy()) return;
    // As on going home: let go under the curtain, a held piece must not land on the board that
    // the new game is about to reset.
    BlockMoveMent::ReturnHeldPiece();
    gp->EndPendingGameOver();
    if (SaveData* save = SaveData::I()) save->DeleteData();
    StartCoroutine(ControlBoardStatus());
    PlayButton();
}

Routine UIManager::ControlBoardStatus() {
    co_await WaitForSecondsRealtime(0.9f);
    // Hidden under the nearly full curtain; the play button's step shows it again, emptied.
    GamePlay* gp = GamePlay::I();
    gp->BoardStatus(false);
    gp->isGameOver = false;
}

Vec2 UIManager::OffRight() {
    float width = 0;
    if (auto* canvas = gameObject().GetComponent<Canvas>()) width = canvas->Rect(engine().ScreenSize()).w;
    return {std::max(kOffRightX, width), 0};
}

RectTransform* UIManager::ThemeContent() {
    return GetPanel(DisplayPanel::ThemePanel)->GetChild(0)->GetComponent<RectTransform>();
}

void UIManager::ThemeButton() {
    AudioManager::ClickFeedback();
    RectTransform* content = ThemeContent();
    // A slide still under way (the panel going away) must not end this one, nor switch it off.
    engine().tweens.KillAll(content->gameObject());
    content->anchoredPosition = OffRight();
    OnePenalOn(DisplayPanel::ThemePanel);
    engine().tweens.AnchorPos(*content, {0, 0}, 0.25f)->SetEase(Ease::Linear);
}

void UIManager::BackButton() {
    AudioManager::ClickFeedback();
    engine().tweens.KillAll(ThemeContent()->gameObject());
    engine().tweens.AnchorPos(*ThemeContent(), OffRight(), 0.25f)->SetEase(Ease::Linear)->OnComplete([this] {
        OnePenalOff(DisplayPanel::ThemePanel);
    });
}

void UIManager::TutorialCompleteButton() {
    PlayButton();
    StartCoroutine(SetupRealGameMenus());
}

Routine UIManager::SetupRealGameMenus() {
    co_await WaitForSecondsRealtime(1);
    realGameGamePlayPanelObj->SetActive(true);
    tutorialGameGamePlayPanelObj->SetActive(false);
}

void UIManager::Update() {
    if (!engine().input.GetKeyDown(Key::Back)) return;
    auto showing = [this](DisplayPanel p) { return GetPanel(p)->ActiveInHierarchy(); };
    // Panels shown over another are asked first: tutorial-complete over game-play, theme over home.
    if (showing(DisplayPanel::GameOverPanel))
        HomeButton(int(DisplayPanel::GameOverPanel));
    else if (showing(DisplayPanel::TutorialCompletePanel))
        TutorialCompleteButton();
    else if (showing(DisplayPanel::GamePlayPanel))
        // As the panel's own home button: the game is kept, and nothing happens once it has ended.
        HomeButton(int(DisplayPanel::GamePlayPanel));
    else if (showing(DisplayPanel::ThemePanel))
        BackButton();
    else if (showing(DisplayPanel::HomePanel))
        engine().device.Quit();
}
