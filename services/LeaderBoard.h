#pragma once

#include <string>

#include "platform/engine/Component.h"

// The online leaderboard of the game services: signs the player in before its first frame,
// reports the best score at the end of a game and opens the platform's leaderboard screen.
class LeaderBoard : public ComponentOf<LeaderBoard> {
public:
    // Null without a log line when there is none, as the managers' `Find()`.
    static LeaderBoard* Find() { return instance; }
    static inline LeaderBoard* instance = nullptr;
    void Awake() override { instance = this; }
    void OnDestroy() override {
        if (instance == this) instance = nullptr;
    }
    void Start() override;

    // Reports the stored best score when the player is signed in; otherwise does nothing.
    static void AddScoreToLeaderboard();
    // Opens the leaderboard screen, signing the player in first when needed.
    static void ShowLeaderboard();
    static std::string LeaderBoardID();
};
