#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"
#include "platform/services/GameServices.h"
#include "platform/services/OnlineBoard.h"
#include "platform/services/ServiceScreens.h"

// The screens the services show over the game, in its own look: the leaderboard (players by
// best score, the local player's row marked, their records below; a tap or the back key closes
// it) and a short message at the bottom of the screen. With an online board the player has
// joined, the leaderboard is that board's instead: tabs for today, this week and all time, its
// top 100 a page at a time with the player's row marked, and the player's rank among all with
// the entries around it; when the service cannot be reached, a line says so over this
// device's board. A player who said "not now" sees this device's board with a way to join.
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

    // The online board's view, for the buttons and for tests.
    void ShowSpan(BoardSpan span);
    void TurnPage(int by);
    BoardSpan span() const { return span_; }
    size_t page() const { return page_; }
    static constexpr size_t kPageRows = 10;  // rows of the top 100 shown at once

private:
    void ShowLocal(const Standings& standings, bool offerJoin);
    void ShowOnline();
    void FillOnline();
    void Read();
    struct Online;  // the objects of the online board's card
    std::shared_ptr<Online> online_;
    Standings local_;
    BoardSpan span_ = BoardSpan::All;
    size_t page_ = 0;
    std::optional<BoardPage> answer_;
    bool answered_ = false;
    std::shared_ptr<int> reading_;  // the read whose answer is awaited; an older one's is dropped

    Routine HideMessageAfter(float seconds, std::weak_ptr<SceneObject> message);
    std::weak_ptr<SceneObject> board_;
    std::weak_ptr<SceneObject> message_;
};
