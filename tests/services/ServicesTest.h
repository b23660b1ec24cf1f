/*
 * Gives the service tests a real scene whose online and device services are recording doubles. The
 * constructor sets the hook that installs them, so it is in place before a test's SetUp calls
 * Boot. The accessors then reach the current engine's doubles, and the log helpers turn its new
 * lines into plain text to search.
 */
#pragma once

#include "platform/storage/Log.h"
#include "tests/services/ServiceDoubles.h"
#include "tests/ui/ScreensTest.h"

// The real scene with recording doubles behind the service interfaces.
class ServicesTest : public ScreensTest {
protected:
    ServicesTest() { services = InstallServiceDoubles; }
    // The casts in these accessors hold because InstallServiceDoubles put these very types there.
    FakeGameServices& games() { return static_cast<FakeGameServices&>(*engine().services.gameServices); }
    FakeRemoteSettings& remote() { return static_cast<FakeRemoteSettings&>(*engine().services.remoteSettings); }
    FakeNotifications& reminders() { return static_cast<FakeNotifications&>(*engine().services.notifications); }
    FakeShareSheet& shares() { return static_cast<FakeShareSheet&>(*engine().services.shareSheet); }
    // The log lines written since the last call, without their level.
    std::vector<std::string> NewLines() {
        std::vector<std::string> lines;
        for (auto& e : engine().log.TakeNew()) lines.push_back(e.text);
        return lines;
    }
    static std::string Joined(const std::vector<std::string>& lines) {
        std::string s;
        for (auto& l : lines) s += "[" + l + "] ";
        return s;
    }
    static bool Has(const std::vector<std::string>& lines, const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    // Counts the lines that contain the part, so two hits in one line count once.
    static int CountWith(const std::vector<std::string>& lines, const std::string& part) {
        return int(std::count_if(lines.begin(), lines.end(),
                                 [&](const std::string& l) { return l.find(part) != std::string::npos; }));
    }
};
