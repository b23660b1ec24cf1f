#pragma once

#include <string>

// Screens the services show over the game in its own style: the leaderboard and a short message.
struct Standings;
class ServiceScreens {
public:
    virtual ~ServiceScreens() = default;
    virtual void ShowLeaderboard(const Standings& standings) = 0;
    virtual void ShowMessage(const std::string& text, float seconds) = 0;
};
