// The end of a game: what follows when the game-over check finds no piece that fits.
#include "core/GamePlay.h"
#include "persistence/SaveData.h"
#include "platform/Engine.h"
#include "platform/Routine.h"
#include "platform/Ui.h"
#include "services/LeaderBoard.h"
#include "ui/AudioManager.h"
#include "ui/UIManager.h"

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
    // The fades run on the curtain, which the next screen's fade takes over once the player
    // leaves: then their steps must not switch panels or the curtain, nor sound.
    const unsigned sequence = endedGameOvers_;
    auto current = [sequence] { return _instance && _instance->endedGameOvers_ == sequence; };
    UIManager::I()->FadeIn([current] {
        if (!current()) return;
        // The curtain covers the screen: the game-over panel takes the game-play panel's place.
        UIManager* ui = UIManager::I();
        ui->PenalOn(DisplayPanel::GameOverPanel);
        ui->FadeOut([current] {
            if (!current()) return;
            // The curtain has cleared over the game-over panel.
            UIManager::I()->animationPanel->gameObject().SetActive(false);
            if (AudioManager* audio = AudioManager::I()) audio->GoodJobPanelSound();
        });
        ui->ScoreEffect();
    });
    LeaderBoard::AddScoreToLeaderboard();
}

void GamePlay::EndPendingGameOver() {
    // The controller's only routines are the end-of-game check and the game-over routine.
    StopAllCoroutines();
    ++endedGameOvers_;
}
