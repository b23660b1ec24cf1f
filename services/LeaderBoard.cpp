#include "services/LeaderBoard.h"

#include <exception>

#include "platform/engine/Engine.h"
#include "platform/services/GameServices.h"
#include "platform/storage/Log.h"

void LeaderBoard::Start() {
    Engine& e = engine();
    e.log.Info("LEaderBoar");
    // The object already lives as long as the game: there is one scene and it never changes.
    try {
        GameServicesConfiguration config;
        GameServices& services = *e.services.gameServices;
        services.Initialize(config);
        services.SetDebugLog(true);
        services.Activate();
        Engine* engine = &e;
        services.Authenticate([engine](bool success) {
            engine->log.Info(success ? "Authenticate Success" : "Authenticate Not Success");
        });
    } catch (const std::exception& failure) {
        // Without sign-in the game plays on; reports simply wait for a later sign-in.
        e.log.Error(failure.what());
    }
}

std::string LeaderBoard::LeaderBoardID() {
    Engine* e = Engine::Current();
    return e ? e->appSettings.Get("leaderboardId") : "";
}

void LeaderBoard::AddScoreToLeaderboard() {
    Engine* e = Engine::Current();
    if (!e || !e->services.gameServices->IsAuthenticated()) return;
    // The stored best, not this game's score: a failed report is carried by the next one.
    long long best = e->prefs.GetInt("HighScore", 0);
    e->services.gameServices->ReportScore(best, LeaderBoardID(), [e](bool success) {
        e->log.Info(success ? "ReportScore Success" : "ReportScore Not Success");
    });
}

void LeaderBoard::ShowLeaderboard() {
    Engine* e = Engine::Current();
    if (!e) return;
    GameServices& services = *e->services.gameServices;
    if (services.IsAuthenticated()) {
        services.ShowLeaderboardUI();
        return;
    }
    services.Authenticate([e](bool success) {
        if (!success) {
            e->log.Info("Authenticate Not Success");
            return;
        }
        e->log.Info("Authenticate Success");
        e->services.gameServices->ShowLeaderboardUI();
    });
}
