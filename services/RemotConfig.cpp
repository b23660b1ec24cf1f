/*
 * Requests remote settings when the object awakes and reacts to the answer according to where it
 * came from. The listener handle links the subscription in Awake to its removal in OnDestroy, with
 * 0 meaning there is none.
 */
#include "services/RemotConfig.h"

#include "platform/engine/Engine.h"
#include "platform/storage/Log.h"
#include "ui/UIManager.h"

void RemotConfig::Awake() {
    RemoteSettings& service = *engine().services.remoteSettings;
    // Subscribed before the fetch starts, so that even an immediate answer finds the listener.
    listener_ = service.AddFetchCompletedListener([this](const ConfigResponse& r) { ApplyRemoteSettings(r); });
    service.FetchConfigs(UserAttributes{}, AppAttributes{});
}

void RemotConfig::OnDestroy() {
    // The answer may come after the object has gone; it must not reach a destroyed listener.
    if (listener_) engine().services.remoteSettings->RemoveFetchCompletedListener(listener_);
    listener_ = 0;
}

void RemotConfig::ApplyRemoteSettings(const ConfigResponse& response) {
    Log& log = engine().log;
    switch (response.requestOrigin) {
        // Default and cached answers are only logged; the version check waits for a remote one.
        case ConfigOrigin::Default:
            log.Info("No settings loaded this session; using default values.");
            break;
        case ConfigOrigin::Cached:
            log.Info("No settings loaded this session; using cached values from a previous session.");
            break;
        case ConfigOrigin::Remote:
            log.Info("New settings loaded this session; update values accordingly.");
            // Without a UI manager the check is skipped.
            if (UIManager* ui = UIManager::I())
                ui->CheckUpdateAvialable(engine().services.remoteSettings->GetString("Version", ""));
            break;
    }
}
