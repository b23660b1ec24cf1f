// The end of a game: what follows when the game-over check finds no piece that fits.
#include "core/GamePlay.h"
#include "platform/Engine.h"

void GamePlay::GameOver() {
    isGameOver = true;
    engine().log.Info("GameOver");
    // The game-over sequence (saved game emptied, fade, game-over panel) joins with the screens.
}

Routine GamePlay::GameOverEffect() { co_return; }
