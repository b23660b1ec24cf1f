#pragma once

#include <string>

#include "platform/engine/Component.h"

class Label;

// The best score during play, "BEST 1,204" under the score, read from the same preference as
// every other best-score label, and the best a game started from: the ribbon of a new best
// comes only when the game went above it. Lives on the game-play panel, which every game
// switches on once its score (and a saved game's) is in.
class PlayBest : public ComponentOf<PlayBest> {
public:
    Label* label = nullptr;
    int bestAtStart = 0;

    void OnEnable() override;
    void Update() override;
    // "BEST " and the number with its thousands grouped: "BEST 1,204".
    static void Caption(int best, std::string& out);

private:
    int shown_ = -1;
    std::string text_;
};
