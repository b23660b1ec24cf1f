#pragma once

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/MainThread.h"
#include "platform/services/GameServices.h"
#include "platform/services/Notifications.h"
#include "platform/services/RemoteSettings.h"
#include "platform/services/ShareSheet.h"

// Recording doubles of the online and device services. They answer as a platform would (later,
// on the main thread), record every request, and let a test choose the answers. By default they
// answer as the engine's offline services do: signed out, and the default settings.

class FakeGameServices : public GameServices {
public:
    explicit FakeGameServices(MainThreadQueue& mainThread) : mainThread_(mainThread) {}
    void Initialize(const GameServicesConfiguration&) override {
        ++initializeCalls;
        if (failInitialize) throw std::runtime_error("game services are not available");
    }
    void SetDebugLog(bool on) override { debugLog = on; }
    void Activate() override { activated = true; }
    void Authenticate(Done done) override {
        ++authenticateCalls;
        bool ok = signInSucceeds;
        mainThread_.Post([this, ok, done] {
            authenticated = authenticated || ok;
            if (done) done(ok);
        });
    }
    bool IsAuthenticated() const override { return authenticated; }
    void ReportScore(long long score, const std::string& leaderboardId, Done done) override {
        reports.push_back({score, leaderboardId});
        bool ok = reportSucceeds;
        mainThread_.Post([ok, done] {
            if (done) done(ok);
        });
    }
    void ShowLeaderboardUI() override { ++leaderboardShown; }

    struct Report {
        long long score;
        std::string leaderboardId;
    };
    // The answers to give.
    bool signInSucceeds = false;
    bool reportSucceeds = true;
    bool failInitialize = false;
    // What was asked.
    bool authenticated = false;
    bool debugLog = false;
    bool activated = false;
    int initializeCalls = 0;
    int authenticateCalls = 0;
    int leaderboardShown = 0;
    std::vector<Report> reports;

private:
    MainThreadQueue& mainThread_;
};

class FakeRemoteSettings : public RemoteSettings {
public:
    int AddFetchCompletedListener(Listener listener) override {
        listeners_[++lastHandle_] = std::move(listener);
        return lastHandle_;
    }
    void RemoveFetchCompletedListener(int handle) override { listeners_.erase(handle); }
    void FetchConfigs(const UserAttributes& user, const AppAttributes& app) override { fetches.push_back({user, app}); }
    std::string GetString(const std::string& key, const std::string& defaultValue) const override {
        auto it = values.find(key);
        return it == values.end() ? defaultValue : it->second;
    }
    // Ends the fetch: these values are now in force, from this origin.
    void Answer(ConfigOrigin origin, std::map<std::string, std::string> settings) {
        values = std::move(settings);
        auto listeners = listeners_;
        for (auto& [handle, listener] : listeners) listener(ConfigResponse{origin});
    }
    size_t ListenerCount() const { return listeners_.size(); }

    struct Fetch {
        UserAttributes user;
        AppAttributes app;
    };
    std::vector<Fetch> fetches;
    std::map<std::string, std::string> values;

private:
    std::map<int, Listener> listeners_;
    int lastHandle_ = 0;
};

class FakeNotifications : public Notifications {
public:
    void RegisterNotificationChannel(const NotificationChannel& channel) override { channels.push_back(channel); }
    void CancelAllNotifications() override {
        ++cancelAllCalls;
        pending.clear();
    }
    void SendNotification(const Notification& notification, const std::string& channelId) override {
        sent.push_back({notification, channelId});
        pending.push_back({notification, channelId});
    }
    struct Sent {
        Notification notification;
        std::string channelId;
    };
    std::vector<NotificationChannel> channels;
    std::vector<Sent> sent;     // every notification sent
    std::vector<Sent> pending;  // sent and not cancelled since
    int cancelAllCalls = 0;
};

class FakeShareSheet : public ShareSheet {
public:
    void Share(const ShareRequest& request) override { requests.push_back(request); }
    std::vector<ShareRequest> requests;
};

// Puts the doubles in the engine's place, as an app puts its real services (SessionOptions::services).
inline void InstallServiceDoubles(Engine& e) {
    e.services.gameServices = std::make_unique<FakeGameServices>(e.mainThread);
    e.services.remoteSettings = std::make_unique<FakeRemoteSettings>();
    e.services.notifications = std::make_unique<FakeNotifications>();
    e.services.shareSheet = std::make_unique<FakeShareSheet>();
}
