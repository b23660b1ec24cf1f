#pragma once

#include <string>

#include "platform/services/RemoteSettings.h"

// Remote settings with nowhere to fetch them from: a fetch never completes, and every value is
// its default.
class OfflineRemoteSettings : public RemoteSettings {
public:
    // Nothing is ever told, so nothing is kept; the handles are still distinct.
    int AddFetchCompletedListener(Listener) override { return ++lastHandle_; }
    void RemoveFetchCompletedListener(int) override {}
    void FetchConfigs(const UserAttributes&, const AppAttributes&) override {}
    std::string GetString(const std::string&, const std::string& defaultValue) const override { return defaultValue; }

private:
    int lastHandle_ = 0;
};
