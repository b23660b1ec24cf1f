/*
 * Fills the engine's service slots one after another, building each from the engine's paths,
 * settings and device data, so those must be loaded before the call. The online board comes last
 * because its address may be missing or refused, and either case returns early with the other
 * services already in place. The address check is a plain text test that makes no network request.
 */
#include "app/Services.h"

#include "platform/storage/Log.h"
#include "platform/desktop/CurlHttpClient.h"
#include "platform/desktop/CurlRemoteSettings.h"
#include "platform/desktop/LocalPlayer.h"
#include "platform/desktop/SqliteLeaderboard.h"
#include "platform/desktop/SqliteOnlineStore.h"
#include "platform/desktop/SystemdReminders.h"
#include "platform/engine/Engine.h"
#include "platform/services/ClipboardShareSheet.h"
#include "platform/services/LocalGameServices.h"
#include "platform/services/OnlineScoreClient.h"

bool OnlineAddressIsSafe(const std::string& url) {
    if (url.rfind("https://", 0) == 0) return url.size() > 8;
    if (url.rfind("http://", 0) != 0) return false;
    const std::string rest = url.substr(7);
    std::string host;
    // An IPv6 host keeps its brackets, since its own colons would otherwise end it early:
    // "[::1]:8080/x" gives "[::1]". Without a closing bracket the host is empty and so refused.
    if (!rest.empty() && rest[0] == '[')
        host = rest.substr(0, rest.find(']') == std::string::npos ? 0 : rest.find(']') + 1);
    else
        host = rest.substr(0, rest.find_first_of(":/?#"));
    // The whole host must match: "localhost:8080/x" gives "localhost" and passes, while
    // "localhost.example" does not.
    return host == "127.0.0.1" || host == "localhost" || host == "[::1]";
}

void InstallDesktopServices(Engine& e, const std::string& settingsUrl, bool confined,
                            const std::string& leaderboardUrl) {
    const Paths& p = e.paths;
    e.services.gameServices = std::make_unique<LocalGameServices>(
        e, std::make_unique<SqliteLeaderboard>(p.data + "/leaderboard.db", e), LocalPlayerName());
    // An address passed by the caller wins over the app settings' one.
    std::string url = settingsUrl.empty() ? e.appSettings.Get("remoteSettingsUrl") : settingsUrl;
    e.services.remoteSettings = std::make_unique<CurlRemoteSettings>(e, url, p.cache + "/remote-settings.json");
    // The icon is installed under the package identifier (share/icons/hicolor/*/apps).
    SystemdReminders::Setup reminders = SystemdReminders::Setup::FromEnvironment(p.data, e.device.packageId);
    if (confined) reminders.runtimeDir.clear();  // no user manager to reach
    e.services.notifications = std::make_unique<SystemdReminders>(e, reminders);
    e.services.shareSheet = std::make_unique<ClipboardShareSheet>(e);
    std::string board = leaderboardUrl.empty() ? e.appSettings.Get("leaderboardUrl") : leaderboardUrl;
    // No address is a normal setup, so nothing is logged, unlike a refused one below.
    if (board.empty()) return;
    // The player's secret goes with every request: in the clear only to this machine.
    if (!OnlineAddressIsSafe(board)) {
        e.log.Error("Leaderboard: " + board +
                    " is neither an https:// address nor an http:// one on this machine; the local board only");
        return;
    }
    e.services.onlineBoard = std::make_unique<OnlineScoreClient>(e.log, e.mainThread, board,
                                                        std::make_unique<CurlHttpClient>(e.mainThread, board),
                                                        std::make_unique<SqliteOnlineStore>(e, p.data + "/online.db"));
}
