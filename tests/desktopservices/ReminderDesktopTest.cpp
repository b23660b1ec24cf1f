// The reminder on a Linux desktop: systemd user units where a user manager runs, reminder.json
// where none does. The user manager here is a stand-in systemctl that writes down its arguments.
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <thread>

#include "platform/desktop/SystemdReminders.h"
#include "platform/storage/Files.h"
#include "platform/storage/Log.h"
#include "tests/TestSession.h"
#include "tests/desktopservices/FileText.h"
#include "tests/desktopservices/Zone.h"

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
        if (userManager) Files::WriteAtomic(root + "/runtime/systemd/private", "");
        calls = root + "/systemctl-calls";
        systemctl = root + "/systemctl";
        // Each call is also written down with the second it came, for the timer's own clock.
        Files::WriteAtomic(systemctl, "#!/bin/sh\necho \"$*\" >> '" + calls + "'\necho \"$(date +%s) $*\" >> '" +
                                          calls + ".timed'\nexit " + std::to_string(systemctlStatus) + "\n");
        ::chmod(systemctl.c_str(), 0755);
        session.reset();
        SessionOptions o;
        o.dataDir = dir.path;
        o.seed = 1;
        std::string r = root, ctl = systemctl;
        o.services = [r, ctl](Engine& e) {
            SystemdReminders::Setup s;
            s.unitDir = r + "/config/systemd/user";
            s.runtimeDir = r + "/runtime";
            s.dataDir = e.paths.data;
            s.systemctl = ctl;
            s.icon = [](const std::string& resource) { return resource == "icon_0" ? "tessaline" : "?"; };
            e.services.notifications = std::make_unique<SystemdReminders>(e, s);
        };
        session = std::make_unique<Session>(&backend, o);
        Frames(1);
        engine().log.TakeNew();
    }
    SystemdReminders& service() { return static_cast<SystemdReminders&>(*engine().services.notifications); }
    void Focus(bool gained) {
        engine().Dispatch(InputEvent::Focused(gained));
        service().Flush();
        Frames(1);  // the worker's lines reach the log
    }
    std::string Unit(const char* ext) { return root + "/config/systemd/user/tessaline-reminder" + ext; }
    int Errors() {
        int n = 0;
        for (auto& e : engine().log.TakeNew()) n += e.level == Log::Level::Error;
        return n;
    }
    std::string root, calls, systemctl;
};

// A service or `env -i` may start the game with no HOME: the units still go to the user's own
// systemd directory, never to one relative to wherever the game was started.
TEST(SystemdSetup, WithNoHomeVariableTheUnitsGoUnderThePasswordDatabasesHome) {
    auto saved = [](const char* name) {
        const char* v = std::getenv(name);
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    const auto home = saved("HOME"), config = saved("XDG_CONFIG_HOME");
    unsetenv("HOME");
    unsetenv("XDG_CONFIG_HOME");
    const auto setup = SystemdReminders::Setup::FromEnvironment("/data", "icon");
    if (home) setenv("HOME", home->c_str(), 1);
    if (config) setenv("XDG_CONFIG_HOME", config->c_str(), 1);

    const passwd* entry = getpwuid(getuid());
    ASSERT_NE(entry, nullptr) << "this user has no entry in the password database";
    EXPECT_EQ(setup.unitDir, std::string(entry->pw_dir) + "/.config/systemd/user");
}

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
    // When it fires, as systemd reckons it, is the next test's business.
    (void)before;
    std::string timer = FileText(Unit(".timer"), "");
    EXPECT_NE(timer.find("\nOnCalendar="), std::string::npos) << timer;
    EXPECT_NE(timer.find("WantedBy=timers.target"), std::string::npos) << "a logout or a reboot does not lose it";
    std::string unit = FileText(Unit(".service"), "");
    EXPECT_NE(unit.find("ExecStart=/usr/bin/notify-send \"--app-name=Tessaline\" \"--icon=tessaline\" \"--\" "
                        "\"Tessaline\" \"Hey, you haven't been in the game in a while! Don't miss a win!\"\n"),
              std::string::npos)
        << unit;
    EXPECT_EQ(Lines(calls),
              (std::vector<std::string>{"--user daemon-reload", "--user enable --now tessaline-reminder.timer"}));
    EXPECT_FALSE(Files::Exists(dir.path + "/reminder.json"));
    EXPECT_EQ(Errors(), 0);

    Focus(true);
    EXPECT_FALSE(Files::Exists(Unit(".timer")));
    EXPECT_FALSE(Files::Exists(Unit(".service")));
    auto all = Lines(calls);
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[2], "--user disable --now tessaline-reminder.timer");
    EXPECT_EQ(all[3], "--user daemon-reload");
    // Nothing left to cancel: the user manager is not asked again.
    Focus(true);
    EXPECT_EQ(Lines(calls).size(), 4u);
}

// When a timer unit elapses next, as systemd works it out: from each OnCalendar= of the unit,
// the first match after a base time, with systemd-analyze's own calendar code. The base is the
// moment the timer started, except under Persistent=true: then systemd keeps the last trigger in
// a stamp file (made when the timer first starts, kept until `systemctl clean --what=state`)
// and counts from that (systemd.timer(5), Persistent=).
class TimerClock {
public:
    // Follows the calls made to systemctl since the last time, each with its second.
    void Follow(const std::string& timedCalls, const std::string& timerUnit) {
        std::vector<std::string> lines = ReadLines(timedCalls);
        for (size_t i = seen_; i < lines.size(); ++i) {
            std::istringstream in(lines[i]);
            long long when = 0;
            std::string rest;
            in >> when;
            std::getline(in, rest);
            if (rest.find(" enable ") != std::string::npos && rest.find(".timer") != std::string::npos) {
                bool persistent = FileText(timerUnit, "").find("\nPersistent=true") != std::string::npos;
                if (persistent && !stamp_) stamp_ = when;
                started_ = when;
                base_ = persistent ? *stamp_ : when;
            } else if (rest.find(" clean ") != std::string::npos && rest.find("state") != std::string::npos) {
                stamp_.reset();
            }
        }
        seen_ = lines.size();
    }
    long long started() const { return started_; }
    // The next elapse after the base, in seconds since the epoch; 0 when none can be worked out.
    long long NextElapse(const std::string& timerUnit, std::string& why) const {
        return NextElapseAfter(FileText(timerUnit, ""), base_, why);
    }
    static long long NextElapseAfter(const std::string& unitText, long long base, std::string& why) {
        long long next = 0;
        std::istringstream unit(unitText);
        for (std::string line; std::getline(unit, line);) {
            if (!line.starts_with("OnCalendar=")) continue;
            std::string out =
                Output("systemd-analyze calendar --base-time=@" + std::to_string(base) + " '" + line.substr(11) + "'");
            // "Next elapse: Sat 2027-01-02 10:00:00 JST", and "(in UTC): ..." when that is not UTC.
            size_t at = out.find("(in UTC): ");
            at = at != std::string::npos ? at + 10 : out.find("Next elapse: ");
            if (at == std::string::npos) {
                why = "systemd-analyze: " + out;
                return 0;
            }
            if (out.compare(at, 13, "Next elapse: ") == 0) at += 13;
            std::tm tm{};
            if (!strptime(out.c_str() + at, "%a %Y-%m-%d %H:%M:%S", &tm)) {
                why = "cannot read " + out;
                return 0;
            }
            long long t = timegm(&tm);
            next = next == 0 ? t : std::min(next, t);
        }
        if (next == 0) why = "no OnCalendar= in " + unitText;
        return next;
    }

private:
    static std::vector<std::string> ReadLines(const std::string& path) { return Lines(path); }
    static std::string Output(const std::string& command) {
        std::string out;
        FILE* p = popen((command + " 2>&1").c_str(), "r");
        if (!p) return "cannot run: " + command;
        char buf[512];
        for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
        pclose(p);
        return out;
    }
    size_t seen_ = 0;
    std::optional<long long> stamp_;
    long long started_ = 0, base_ = 0;
};

// Every alt-tab schedules a reminder: each must fire a day after its own loss of focus, not at
// once because an earlier one left its time behind.
TEST_F(ReminderDesktopTest, EveryReminderFiresADayAfterItsOwnLossOfFocus) {
    Zone zone("Asia/Kolkata");  // a player east of UTC
    Launch(true);
    TimerClock clock;
    for (int scheduling = 1; scheduling <= 2; ++scheduling) {
        SCOPED_TRACE("scheduling " + std::to_string(scheduling));
        // A second later the next time, so that each reminder has a time of day of its own.
        if (scheduling > 1) std::this_thread::sleep_until(ceil<seconds>(system_clock::now()) + milliseconds(20));
        long long loss = duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
        Focus(false);
        clock.Follow(calls + ".timed", Unit(".timer"));
        ASSERT_GE(clock.started(), loss) << "the timer was not started";
        std::string why;
        long long next = clock.NextElapse(Unit(".timer"), why);
        ASSERT_NE(next, 0) << why;
        EXPECT_GE(next, loss + 86400 - 1) << FileText(Unit(".timer"), "") << "fires " << next - loss << " s after";
        EXPECT_LE(next, loss + 86400 + 1) << FileText(Unit(".timer"), "") << "fires " << next - loss << " s after";
        Focus(true);
        clock.Follow(calls + ".timed", Unit(".timer"));
        EXPECT_EQ(Errors(), 0);
    }
}

// A day later is 24 hours later also on the eve of a change of daylight saving time.
TEST_F(ReminderDesktopTest, ADayLaterIsADayLaterAcrossAChangeOfClocks) {
    Zone zone("America/New_York");
    Launch(true);
    struct Case {
        const char* what;
        long long loss;  // seconds since the epoch
    } cases[] = {
        {"an ordinary day", 1799506800},                  // 2027-01-09 10:00 EST
        {"the eve of clocks going forward", 1804950000},  // 2027-03-13 10:00 EST
        {"the eve of clocks going back", 1825509600},     // 2027-11-06 10:00 EDT
    };
    for (const Case& c : cases) {
        Notification n;
        n.fireTime = system_clock::time_point(seconds(c.loss + 86400));
        n.repeatInterval = hours(24);
        std::string unit = service().TimerUnit(n), why;
        long long next = TimerClock::NextElapseAfter(unit, c.loss, why);
        ASSERT_NE(next, 0) << c.what << ": " << why;
        EXPECT_EQ(next - c.loss, 86400) << c.what << "\n" << unit;
        long long after = TimerClock::NextElapseAfter(unit, next, why);
        EXPECT_EQ(after - next, 86400) << c.what << ": the repeat\n" << unit;
    }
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
