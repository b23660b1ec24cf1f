#pragma once

#include <string>

#include "platform/engine/MainThread.h"
#include "platform/services/GameServices.h"

// Game services where there are none (a build without the desktop's, the browser): the player
// is never signed in, so nothing is reported. Answers come later, on the main thread, as a
// platform's do.
class OfflineGameServices : public GameServices {
public:
    explicit OfflineGameServices(MainThreadQueue& mainThread) : mainThread_(mainThread) {}
    void Initialize(const GameServicesConfiguration&) override {}
    void SetDebugLog(bool) override {}
    void Activate() override {}
    void Authenticate(Done done) override {
        mainThread_.Post([done] {
            if (done) done(false);
        });
    }
    bool IsAuthenticated() const override { return false; }
    void ReportScore(long long, const std::string&, Done done) override {
        mainThread_.Post([done] {
            if (done) done(false);
        });
    }
    void ShowLeaderboardUI() override {}

private:
    MainThreadQueue& mainThread_;
};
