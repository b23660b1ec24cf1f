#pragma once

#include "platform/engine/Component.h"
#include "platform/services/RemoteSettings.h"

// Asks the remote settings service for the settings once per launch and, when new ones came,
// lets the interface check for a newer version of the app.
class RemotConfig : public ComponentOf<RemotConfig> {
public:
    void Awake() override;
    void OnDestroy() override;
    void ApplyRemoteSettings(const ConfigResponse& response);

private:
    int listener_ = 0;
};
