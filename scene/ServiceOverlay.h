#pragma once

#include <string>

#include "platform/Component.h"
#include "platform/Routine.h"
#include "platform/ServiceScreens.h"

// The screens the services show over the game, in its own look: the leaderboard (players by
// best score, the local player's row marked, their records below; a tap or the back key closes
// it) and a short message at the bottom of the screen.
class ServiceOverlay : public ComponentOf<ServiceOverlay>, public ServiceScreens {
public:
    SceneObject* canvas = nullptr;

    void Awake() override;
    void OnDestroy() override;
    void Update() override;

    void ShowLeaderboard(const Standings& standings) override;
    void ShowMessage(const std::string& text, float seconds) override;
    void CloseLeaderboard();
    bool LeaderboardShowing() const;

private:
    Routine HideMessageAfter(float seconds, std::weak_ptr<SceneObject> message);
    std::weak_ptr<SceneObject> board_;
    std::weak_ptr<SceneObject> message_;
};
