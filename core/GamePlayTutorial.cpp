// The guided tutorial of a first run.
#include "core/GamePlay.h"
#include "platform/Engine.h"

// The three challenges come with the tutorial itself; until then a first run waits on an
// empty board and nothing breaks.
void GamePlay::TutorialGame() {}
void GamePlay::NextTutorial() {}
void GamePlay::FirstChelange() {}
void GamePlay::SecondChelange() {}
void GamePlay::ThardChelange() {}
