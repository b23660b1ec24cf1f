#pragma once

#include "platform/Component.h"

// The online leaderboard of the game services.
class LeaderBoard : public ComponentOf<LeaderBoard> {
public:
    static LeaderBoard* I();
    static inline LeaderBoard* instance = nullptr;
    void Awake() override { instance = this; }
    void OnDestroy() override {
        if (instance == this) instance = nullptr;
    }
    // Reports the best score when the player is signed in.
    void AddScoreToLeaderboard();
};
