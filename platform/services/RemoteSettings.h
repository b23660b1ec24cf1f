#pragma once

#include <functional>
#include <string>

// The remote settings service: one fetch answers later, on the main thread, with the origin of
// the settings now in force; values are read by key with a default.
struct UserAttributes {
    bool expansionFlag = false;
};
struct AppAttributes {
    int level = 0;
    int score = 0;
    std::string appVersion;
};

enum class ConfigOrigin {
    Default,  // nothing loaded and nothing kept: the defaults apply
    Cached,   // nothing loaded in this run: the values kept by an earlier run apply
    Remote,   // new settings were loaded in this run
};
struct ConfigResponse {
    ConfigOrigin requestOrigin = ConfigOrigin::Default;
};

class RemoteSettings {
public:
    using Listener = std::function<void(const ConfigResponse&)>;
    virtual ~RemoteSettings() = default;
    // Returns a handle for RemoveFetchCompletedListener, so that a listener can go with its object.
    virtual int AddFetchCompletedListener(Listener listener) = 0;
    virtual void RemoveFetchCompletedListener(int handle) = 0;
    virtual void FetchConfigs(const UserAttributes& user, const AppAttributes& app) = 0;
    virtual std::string GetString(const std::string& key, const std::string& defaultValue) const = 0;
};
