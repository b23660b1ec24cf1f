#include "services/LeaderBoard.h"

LeaderBoard* LeaderBoard::I() { return instance; }

// Sign-in and the report come with the game services; until then there is nothing to report to.
void LeaderBoard::AddScoreToLeaderboard() {}
