#pragma once

#include <string>

class Engine;

// Puts the desktop's real online and device services in place of the engine's stand-ins: the
// leaderboard database, the remote settings from `settingsUrl` (empty: the app settings' own
// address, if any), the reminder through systemd and sharing through the clipboard. A run kept
// under one directory (`confined`: --data-dir) leaves the user's session alone: its reminder
// stays in that directory. With a score service's address (`leaderboardUrl`, else the app
// settings' "leaderboardUrl"), the online board too; without one the local board stands alone.
void InstallDesktopServices(Engine& engine, const std::string& settingsUrl, bool confined,
                            const std::string& leaderboardUrl = "");
