// The end of a game: what follows when the game-over check finds no piece that fits.
#include "core/GamePlay.h"
#include "persistence/SaveData.h"
#include "platform/storage/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Routine.h"
#include "platform/services/GameServices.h"
#include "platform/services/OnlineBoard.h"
#include "platform/ui/Ui.h"
#include "services/LeaderBoard.h"
#include "ui/AudioManager.h"
#include "ui/UIManager.h"

struct GamePlay::OnlineReport {
    std::optional<OnlineBoard::Outcome> outcome;  // once the service answered
    bool due = false;                             // the report's moment came before the answer
};

namespace {

void LogReport(Log& log, OnlineBoard::Outcome outcome) {
    log.Info(outcome == OnlineBoard::Outcome::Accepted ? "ReportScore Success" : "ReportScore Not Success");
}

}  // namespace

void GamePlay::GameOver() {
    isGameOver = true;
    engine().prefs.Flush();  // the game's best is final: it goes to disk now
    SubmitOnline();
    StartCoroutine(GameOverEffect());
}

void GamePlay::SubmitOnline() {
    onlineReport_.reset();
    // Only a game dealt whole from the service's seed can be proved by its moves.
    OnlineBoard* online = engine().services.onlineBoard.get();
    if (!online || gameType != GameType::RealGame || !dealWhole || deal.game.empty()) return;
    auto report = std::make_shared<OnlineReport>();
    onlineReport_ = report;
    Log* log = &engine().log;
    const long long score = UIManager::I() ? UIManager::I()->score : 0;
    // Sent now, not with the report after the sequence: a player who leaves the game-over screen
    // early still has the game counted. The submission is queued durably before it goes.
    online->Submit({deal.game, deal.seed}, deal.moves, score, [report, log](OnlineBoard::Outcome outcome) {
        report->outcome = outcome;
        if (report->due) LogReport(*log, outcome);
    });
    deal.game.clear();  // a token counts once
}

void GamePlay::ReportOnline(const std::shared_ptr<OnlineReport>& report) {
    Engine& e = engine();
    // The local board still takes the stored best, but the line the player's report writes is
    // the online board's answer.
    if (e.services.gameServices->IsAuthenticated())
        e.services.gameServices->ReportScore(e.prefs.GetInt("HighScore", 0), LeaderBoard::LeaderBoardID(), nullptr);
    if (report->outcome)
        LogReport(e.log, *report->outcome);
    else
        report->due = true;
}

Routine GamePlay::GameOverEffect() {
    // An ended game is no game to resume: it goes before anything is shown.
    if (SaveData* save = SaveData::I()) save->DeleteData();
    co_await WaitForSeconds(2);
    if (AudioManager* audio = AudioManager::I()) audio->PlaySound(SoundType2::GameOverSound);
    // The fades run on the curtain, which the next screen's fade takes over once the player
    // leaves: then their steps must not switch panels or the curtain, nor sound.
    const unsigned sequence = endedGameOvers_;
    auto current = [sequence] { return Find() && Find()->endedGameOvers_ == sequence; };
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
    if (std::shared_ptr<OnlineReport> report = std::exchange(onlineReport_, nullptr))
        ReportOnline(report);
    else
        LeaderBoard::AddScoreToLeaderboard();
}

void GamePlay::EndPendingGameOver() {
    // The controller's only routines are the end-of-game check and the game-over routine.
    StopAllCoroutines();
    ++endedGameOvers_;
}
