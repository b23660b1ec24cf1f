#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "platform/services/RemoteSettings.h"

class Engine;

// Remote settings fetched over HTTP(S) with libcurl: a JSON object whose members are the
// settings. The fetch runs on its own thread, so that neither the start nor a frame waits on
// the network; its answer is handed to the listeners at the start of a frame. The last good
// answer is kept in the cache directory for the runs that cannot reach the server.
class CurlRemoteSettings : public RemoteSettings {
public:
    struct Limits {
        long timeoutMs = 10000;
        size_t maxBytes = 64 * 1024;
        long maxRedirects = 3;
        std::string caFile;  // empty: the system's certificates
    };
    // An empty URL fetches nothing: the cached or the default values apply.
    CurlRemoteSettings(Engine& engine, std::string url, std::string cacheFile, Limits limits);
    CurlRemoteSettings(Engine& engine, std::string url, std::string cacheFile)
        : CurlRemoteSettings(engine, std::move(url), std::move(cacheFile), Limits{}) {}
    ~CurlRemoteSettings() override;

    int AddFetchCompletedListener(Listener listener) override;
    void RemoveFetchCompletedListener(int handle) override;
    void FetchConfigs(const UserAttributes& user, const AppAttributes& app) override;
    std::string GetString(const std::string& key, const std::string& defaultValue) const override;

    // What a fetch ends with, as the worker thread hands it over.
    struct Outcome {
        bool ok = false;
        std::string body;
        std::string error;
    };
    // One request as this service makes it; blocking, for the worker thread and the tests.
    static Outcome Fetch(const std::string& url, const Limits& limits, const std::atomic<bool>* cancel = nullptr);

private:
    void Finish(const Outcome& outcome);
    void Answer(ConfigOrigin origin);

    Engine& engine_;
    std::string url_;
    std::string cacheFile_;
    Limits limits_;
    std::map<std::string, std::string> values_;
    bool cached_ = false;  // values_ came from an earlier run
    std::map<int, Listener> listeners_;
    int lastHandle_ = 0;
    std::thread worker_;
    // Shared with the worker: the engine may go first, and then its answer must not be posted.
    struct Shared {
        std::atomic<bool> cancel{false};
    };
    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
};
