#include "app/Services.h"

#include "platform/ClipboardShareSheet.h"
#include "platform/Engine.h"
#include "platform/LocalGameServices.h"
#include "platform/desktop/CurlRemoteSettings.h"
#include "platform/desktop/LocalPlayer.h"
#include "platform/desktop/SqliteLeaderboard.h"
#include "platform/desktop/SystemdReminders.h"

void InstallDesktopServices(Engine& e, const std::string& settingsUrl, bool confined) {
    const Paths& p = e.paths;
    e.services.gameServices = std::make_unique<LocalGameServices>(
        e, std::make_unique<SqliteLeaderboard>(p.data + "/leaderboard.db", e), LocalPlayerName());
    std::string url = settingsUrl.empty() ? e.appSettings.Get("remoteSettingsUrl") : settingsUrl;
    e.services.remoteSettings = std::make_unique<CurlRemoteSettings>(e, url, p.cache + "/remote-settings.json");
    // The icon is installed under the package identifier (share/icons/hicolor/*/apps).
    SystemdReminders::Setup reminders = SystemdReminders::Setup::FromEnvironment(p.data, e.device.packageId);
    if (confined) reminders.runtimeDir.clear();  // no user manager to reach
    e.services.notifications = std::make_unique<SystemdReminders>(e, reminders);
    e.services.shareSheet = std::make_unique<ClipboardShareSheet>(e);
}
