#include "app/Services.h"

#include "platform/ClipboardShareSheet.h"
#include "platform/Engine.h"
#include "platform/LocalGameServices.h"
#include "platform/OnlineScoreClient.h"
#include "platform/desktop/CurlHttpClient.h"
#include "platform/desktop/CurlRemoteSettings.h"
#include "platform/desktop/LocalPlayer.h"
#include "platform/desktop/SqliteLeaderboard.h"
#include "platform/desktop/SqliteOnlineStore.h"
#include "platform/desktop/SystemdReminders.h"

void InstallDesktopServices(Engine& e, const std::string& settingsUrl, bool confined,
                            const std::string& leaderboardUrl) {
    const Paths& p = e.paths;
    e.gameServices = std::make_unique<LocalGameServices>(
        e, std::make_unique<SqliteLeaderboard>(p.data + "/leaderboard.db", e), LocalPlayerName());
    std::string url = settingsUrl.empty() ? e.appSettings.Get("remoteSettingsUrl") : settingsUrl;
    e.remoteSettings = std::make_unique<CurlRemoteSettings>(e, url, p.cache + "/remote-settings.json");
    // The icon is installed under the package identifier (share/icons/hicolor/*/apps).
    SystemdReminders::Setup reminders = SystemdReminders::Setup::FromEnvironment(p.data, e.device.packageId);
    if (confined) reminders.runtimeDir.clear();  // no user manager to reach
    e.notifications = std::make_unique<SystemdReminders>(e, reminders);
    e.shareSheet = std::make_unique<ClipboardShareSheet>(e);
    std::string board = leaderboardUrl.empty() ? e.appSettings.Get("leaderboardUrl") : leaderboardUrl;
    if (board.empty()) return;
    if (board.rfind("http://", 0) != 0 && board.rfind("https://", 0) != 0) {
        e.log.Error("Leaderboard: " + board + " is no http:// or https:// address; the local board only");
        return;
    }
    e.onlineBoard =
        std::make_unique<OnlineScoreClient>(e.log, board, std::make_unique<CurlHttpClient>(e.mainThread, board),
                                            std::make_unique<SqliteOnlineStore>(e, p.data + "/online.db"));
}
