// The end of a game: what follows when the game-over check finds no piece that fits.
#include "core/GamePlay.h"
#include "persistence/SaveData.h"
#include "platform/Engine.h"
#include "platform/Ui.h"
#include "services/LeaderBoard.h"
#include "ui/AudioManager.h"
#include "ui/UIManager.h"

namespace {
// The curtain has cleared over the game-over panel.
void GameOverRevealed() {
    UIManager::I()->animationPanel->gameObject().SetActive(false);
    if (AudioManager* audio = AudioManager::I()) audio->GoodJobPanelSound();
}

// The curtain covers the screen: the game-over panel takes the game-play panel's place.
void GameOverCovered() {
    UIManager* ui = UIManager::I();
    ui->PenalOn(DisplayPanel::GameOverPanel);
    ui->FadeOut(GameOverRevealed);
    ui->ScoreEffect();
}
}  // namespace

void GamePlay::GameOver() {
    isGameOver = true;
    engine().prefs.Flush();  // the game's best is final: it goes to disk now
    StartCoroutine(GameOverEffect());
}

Routine GamePlay::GameOverEffect() {
    // An ended game is no game to resume: it goes before anything is shown.
    if (SaveData* save = SaveData::I()) save->DeleteData();
    co_await WaitForSeconds(2);
    if (AudioManager* audio = AudioManager::I()) audio->PlaySound(SoundType2::GameOverSound);
    UIManager::I()->FadeIn(GameOverCovered);
    LeaderBoard::AddScoreToLeaderboard();
}
