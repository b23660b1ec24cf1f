// The reminder on a Linux desktop: systemd user units where a user manager runs, reminder.json
// where none does. The user manager here is a stand-in systemctl that writes down its arguments.
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/Files.h"
#include "platform/desktop/SystemdReminders.h"
#include "tests/TestSession.h"
#include "tests/desktopservices/FileText.h"

namespace {

using namespace std::chrono;

// Drives the reminder service through focus changes and checks what it leaves behind: unit files
// and recorded systemctl calls, or reminder.json. Launch has to run first, since it fills root,
// calls and systemctl and builds the session. Focus then sends the event, flushes the service and
// plays a frame, so the checks after it look at finished work. Errors reads the same log and
// empties it, so each count covers only what was logged since the one before.
std::vector<std::string> Lines(const std::string& path) {
    std::vector<std::string> out;
    std::ifstream in(path);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

class ReminderDesktopTest : public GameTest {
protected:
    // A session whose reminders go to SystemdReminders, with or without a user manager.
    void Launch(bool userManager, int systemctlStatus = 0) {
        root = dir.path + "/home";
        std::filesystem::create_directories(root + "/runtime/systemd");
        // The file runtime/systemd/private is the one thing that differs between a launch with a
        // user manager and one without.
        if (userManager) Files::WriteAtomic(root + "/runtime/systemd/private", "");
        calls = root + "/systemctl-calls";
        systemctl = root + "/systemctl";
        // Each call appends its arguments as one line, joined by spaces, and then exits with the
        // chosen status. With status 1 the script plays a user manager that refuses.
        Files::WriteAtomic(systemctl,
                           "#!/bin/sh\necho \"$*\" >> '" + calls + "'\nexit " + std::to_string(systemctlStatus) + "\n");
        ::chmod(systemctl.c_str(), 0755);
        // Ends the old session before the new one is built. The assignment further down would
        // build the new one first, and two sessions would share a data directory.
        session.reset();
        SessionOptions o;
        o.dataDir = dir.path;
        o.seed = 1;
        // The lambda captures copies, so it does not depend on the fixture's strings, which the
        // next Launch assigns again.
        std::string r = root, ctl = systemctl;
        o.services = [r, ctl](Engine& e) {
            SystemdReminders::Setup s;
            s.unitDir = r + "/config/systemd/user";
            s.runtimeDir = r + "/runtime";
            s.dataDir = e.paths.data;
            s.systemctl = ctl;
            // Any resource but icon_0 gives "?", so finding --icon=tessaline in the unit shows
            // that the right resource name was passed.
            s.icon = [](const std::string& resource) { return resource == "icon_0" ? "tessaline" : "?"; };
            e.notifications = std::make_unique<SystemdReminders>(e, s);
        };
        session = std::make_unique<Session>(&backend, o);
        Frames(1);
        // Drops the lines of the launch itself, so that Errors() counts only what the test causes.
        engine().log.TakeNew();
    }
    // The cast holds only after Launch, which puts a SystemdReminders into the engine.
    SystemdReminders& service() { return static_cast<SystemdReminders&>(*engine().notifications); }
    void Focus(bool gained) {
        engine().Dispatch(InputEvent::Focused(gained));
        service().Flush();
        Frames(1);  // the worker's lines reach the log
    }
    std::string Unit(const char* ext) { return root + "/config/systemd/user/tessaline-reminder" + ext; }
    int Errors() {
        int n = 0;
        // TakeNew hands out each line once, and the comparison adds 1 for an error and 0 for any
        // other level.
        for (auto& e : engine().log.TakeNew()) n += e.level == Log::Level::Error;
        return n;
    }
    std::string root, calls, systemctl;
};

// In a unit file % starts a specifier and $ a variable in a command line, so both are doubled:
// "100% $HOME" becomes "100%% $$HOME". A line break is written as \n, which keeps the argument on
// its one line.
TEST(SystemdQuoting, EveryArgumentReadsBackAsGiven) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"plain", "\"plain\""},
        {"Hey, you haven't been in the game in a while! Don't miss a win!",
         "\"Hey, you haven't been in the game in a while! Don't miss a win!\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"back\\slash", "\"back\\\\slash\""},
        {"100% $HOME ${X}", "\"100%% $$HOME $${X}\""},
        {"two\nlines\ttab", "\"two\\nlines\\ttab\""},
        {"; rm -rf ~ #", "\"; rm -rf ~ #\""},
        {"\x01", "\"\\x01\""},
    };
    for (const Case& c : cases) EXPECT_EQ(SystemdReminders::QuoteForUnit(c.in), c.out) << "input: " << c.in;
}

TEST_F(ReminderDesktopTest, WithAUserManagerADailyTimerIsInstalledAndCancelled) {
    Launch(true);
    auto before = system_clock::now();
    Focus(false);
    ASSERT_TRUE(Files::Exists(Unit(".timer")));
    ASSERT_TRUE(Files::Exists(Unit(".service")));
    // The timer fires at the fire time's hour of the day, every day: tomorrow at this time first.
    std::time_t t = system_clock::to_time_t(before + hours(24));
    std::tm tm{};
    localtime_r(&t, &tm);
    char when[32];
    // The pattern stops after the minute's colon and leaves the seconds open: at 14:05:37 it is
    // "OnCalendar=*-*-* 14:05:". Local time is used because systemd reads OnCalendar in local time
    // unless a zone is given.
    std::strftime(when, sizeof when, "OnCalendar=*-*-* %H:%M:", &tm);
    std::string timer = FileText(Unit(".timer"), "");
    EXPECT_NE(timer.find(when), std::string::npos) << timer;
    EXPECT_NE(timer.find("Persistent=true"), std::string::npos) << "a reboot does not lose it";
    EXPECT_NE(timer.find("WantedBy=timers.target"), std::string::npos);
    std::string unit = FileText(Unit(".service"), "");
    // The "--" ends the options, so title and text are read as plain arguments even if they begin
    // with a dash. The newline in the expected text shows that nothing follows them.
    EXPECT_NE(unit.find("ExecStart=/usr/bin/notify-send \"--app-name=Tessaline\" \"--icon=tessaline\" \"--\" "
                        "\"Tessaline\" \"Hey, you haven't been in the game in a while! Don't miss a win!\"\n"),
              std::string::npos)
        << unit;
    // The order counts: the manager has to reread its unit files before it can enable a timer that
    // was just written.
    EXPECT_EQ(Lines(calls),
              (std::vector<std::string>{"--user daemon-reload", "--user enable --now tessaline-reminder.timer"}));
    EXPECT_FALSE(Files::Exists(dir.path + "/reminder.json"));
    EXPECT_EQ(Errors(), 0);

    Focus(true);
    EXPECT_FALSE(Files::Exists(Unit(".timer")));
    EXPECT_FALSE(Files::Exists(Unit(".service")));
    auto all = Lines(calls);
    // Two calls from the installation and two from the cancelling; the new ones are at indexes 2
    // and 3.
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[2], "--user disable --now tessaline-reminder.timer");
    EXPECT_EQ(all[3], "--user daemon-reload");
    // Nothing left to cancel: the user manager is not asked again.
    Focus(true);
    EXPECT_EQ(Lines(calls).size(), 4u);
}

TEST_F(ReminderDesktopTest, ARefusingUserManagerIsOneErrorLineAndTheGameGoesOn) {
    Launch(true, 1);
    Focus(false);
    // One error line for the whole attempt, although every systemctl call exits with 1.
    EXPECT_EQ(Errors(), 1);
    Frames(10);
    EXPECT_FALSE(engine().device.quitRequested);
}

TEST_F(ReminderDesktopTest, ALaunchRemovesTheReminderAnEarlierRunLeft) {
    // False has to come first: both passes share one directory, and the marker file that
    // Launch(true) writes is not removed again.
    for (bool userManager : {false, true}) {
        SCOPED_TRACE(userManager ? "with a user manager" : "without one");
        Launch(userManager);
        Focus(false);  // the earlier run goes to the background and ends there
        // The session ends without regaining focus, so nothing has cancelled the reminder yet.
        session.reset();
        ASSERT_TRUE(Files::Exists(userManager ? Unit(".timer") : dir.path + "/reminder.json"));
        Launch(userManager);
        // No focus event is sent here; the launch alone must have removed the reminder, and Flush
        // lets that work finish before the files are checked.
        service().Flush();
        EXPECT_FALSE(Files::Exists(Unit(".timer")));
        EXPECT_FALSE(Files::Exists(dir.path + "/reminder.json"));
    }
}

TEST_F(ReminderDesktopTest, WithoutAUserManagerThePendingReminderIsKeptInTheDataDirectory) {
    Launch(false);
    auto before = system_clock::now();
    Focus(false);
    EXPECT_EQ(Errors(), 1) << "one line says that no scheduler is available";
    // A missing file reads as "null", and the false turns parse exceptions off, so missing or
    // damaged content fails the object check below instead of throwing.
    auto j = nlohmann::json::parse(FileText(dir.path + "/reminder.json", "null"), nullptr, false);
    ASSERT_TRUE(j.is_object()) << FileText(dir.path + "/reminder.json", "(missing)");
    EXPECT_EQ(j["channel"], "channel_id");
    EXPECT_EQ(j["title"], "Tessaline");
    EXPECT_EQ(j["text"], "Hey, you haven't been in the game in a while! Don't miss a win!");
    EXPECT_EQ(j["largeIcon"], "icon_0");
    // 86400 seconds are 24 hours, the same daily repeat that the timer gives.
    EXPECT_EQ(j["repeatIntervalSeconds"], 86400);
    std::time_t t = system_clock::to_time_t(before + hours(24));
    std::tm tm{};
    // The stored fire time is compared in UTC, unlike the timer's local hour, and only up to the
    // "T" after the date.
    gmtime_r(&t, &tm);
    char day[16];
    std::strftime(day, sizeof day, "%Y-%m-%dT", &tm);
    EXPECT_TRUE(j["fireTime"].get<std::string>().starts_with(day)) << j["fireTime"];
    EXPECT_TRUE(Lines(calls).empty()) << "no user manager is asked";

    Focus(true);
    EXPECT_FALSE(Files::Exists(dir.path + "/reminder.json"));
    // A second round of losing and regaining focus. The count above emptied the log, so the zero
    // below means that the missing scheduler was not reported again.
    Focus(false);
    Focus(true);
    EXPECT_EQ(Errors(), 0) << "said once a run";
}

}  // namespace
