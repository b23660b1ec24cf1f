#include "platform/desktop/SystemdReminders.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "platform/engine/Engine.h"
#include "platform/storage/Files.h"
#include "platform/storage/Log.h"
#include "platform/storage/Paths.h"

extern char** environ;

namespace {

// Only an absolute path counts: unset, empty and relative values all come back as an empty string,
// which callers treat as not set.
std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v && *v == '/' ? v : "";
}

std::string FormatUtc(std::chrono::system_clock::time_point t, const char* format) {
    std::time_t s = std::chrono::system_clock::to_time_t(t);
    std::tm tm{};
    gmtime_r(&s, &tm);
    char buf[64];
    std::strftime(buf, sizeof buf, format, &tm);
    return buf;
}

// A value of a unit file's own settings: specifiers are the one thing systemd expands there.
std::string UnitValue(const std::string& text) {
    std::string out;
    for (char c : text) {
        // A line break would end the setting and let the rest be read as another line of the unit,
        // so it becomes a space. A percent sign is doubled: "50% off" is written as "50%% off".
        if (c == '\n' || c == '\r') c = ' ';
        if (c == '%') out += '%';
        out += c;
    }
    return out;
}

}  // namespace

SystemdReminders::Setup SystemdReminders::Setup::FromEnvironment(const std::string& dataDir,
                                                                 const std::string& iconName) {
    Setup s;
    std::string config = Env("XDG_CONFIG_HOME");
    if (config.empty()) {
        // Never a path relative to wherever the game was started: with no home, no units.
        std::string home = Paths::HomeDirectory();
        if (!home.empty()) config = home + "/.config";
    }
    if (!config.empty()) s.unitDir = config + "/systemd/user";
    s.runtimeDir = Env("XDG_RUNTIME_DIR");
    s.dataDir = dataDir;
    s.icon = [iconName](const std::string&) { return iconName; };
    return s;
}

SystemdReminders::SystemdReminders(Engine& engine, Setup setup) : engine_(engine), setup_(std::move(setup)) {
    if (!setup_.icon) setup_.icon = [](const std::string& resource) { return resource; };
}

SystemdReminders::~SystemdReminders() { worker_.Stop(); }

void SystemdReminders::Queue(Job job) { worker_.Queue(std::move(job)); }

void SystemdReminders::Flush() { worker_.Flush(); }

// Called from jobs on the worker. The posted closure holds the engine and a copy of the line, not
// this object, so it can still run after the reminders are destroyed.
void SystemdReminders::Report(bool error, const std::string& line) {
    Engine* e = &engine_;
    e->mainThread.Post([e, error, line] {
        if (error)
            e->log.Error(line);
        else
            e->log.Info(line);
    });
}

// The error_code overload turns a failed lookup into false instead of an exception. Each call
// looks again, so the answer can change during a run.
bool SystemdReminders::HasUserManager() const {
    std::error_code ec;
    return !setup_.runtimeDir.empty() && std::filesystem::exists(setup_.runtimeDir + "/systemd/private", ec);
}

std::string SystemdReminders::QuoteForUnit(const std::string& argument) {
    std::string out = "\"";
    // Unsigned, so that UTF-8 bytes from 0x80 up pass through unchanged; as negative chars they
    // would fall under the control character test below.
    for (unsigned char c : argument) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '"':
                out += "\\\"";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            case '%':
                out += "%%";
                break;  // not a specifier
            case '$':
                out += "$$";
                break;  // not a variable
            default:
                // Remaining control characters become hex escapes: byte 0x1b is written as \x1b.
                if (c < 0x20 || c == 0x7f) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\x%02x", c);
                    out += buf;
                } else {
                    out += char(c);
                }
        }
    }
    return out + "\"";
}

std::string SystemdReminders::TimerUnit(const Notification& n) const {
    // In UTC: a day later is then the same time of day, also across a change of daylight saving
    // time (in local time, the evening before clocks go forward would fire an hour later).
    std::string when;
    std::string repeat;
    if (n.repeatInterval == std::chrono::hours(24)) {
        // Every day at the fire time's time of day: its first match after now is the fire time.
        when = FormatUtc(n.fireTime, "*-*-* %H:%M:%S UTC");
    } else {
        when = FormatUtc(n.fireTime, "%Y-%m-%d %H:%M:%S UTC");
        if (n.repeatInterval.count() > 0)
            repeat = "OnUnitActiveSec=" + std::to_string(n.repeatInterval.count()) + "s\n";
    }
    // Not Persistent=: systemd would keep the last trigger on disk, and a timer started again
    // counts from it, so a reminder scheduled after an earlier one would find its time already
    // passed and fire at once. Without it, the time counts from the moment the timer starts;
    // a reminder due while the machine was off is shown at its next daily time instead.
    return "[Unit]\nDescription=" + UnitValue(setup_.appName) + " reminder\n\n[Timer]\nOnCalendar=" + when + "\n" +
           repeat + "Unit=" + kUnitName + ".service\n\n[Install]\nWantedBy=timers.target\n";
}

// The bare "--" ends the options, so a title that starts with a dash is shown as text rather than
// parsed by notify-send.
std::string SystemdReminders::ServiceUnit(const Notification& n) const {
    std::string command = setup_.notifySend;
    for (const std::string& arg :
         {"--app-name=" + setup_.appName, "--icon=" + setup_.icon(n.largeIcon), std::string("--"), n.title, n.text}) {
        // Appended piece by piece: `" " + QuoteForUnit(arg)` makes GCC 12 at -O3 warn falsely (-Wrestrict).
        command += ' ';
        command += QuoteForUnit(arg);
    }
    return "[Unit]\nDescription=" + UnitValue(setup_.appName) +
           " reminder\n\n[Service]\nType=oneshot\nExecStart=" + command + "\n";
}

// Blocks until the child ends. Success means a normal exit with status 0, and why is written only
// on failure, so an earlier reason survives a later success.
bool SystemdReminders::Run(const std::vector<std::string>& argv, std::string& why) const {
    std::vector<char*> args;
    // These pointers borrow from argv, which therefore has to outlive the spawn; the list must end
    // in a null pointer.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // Searches PATH, so a plain "systemctl" is enough. The error is the return value, not errno.
    int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        why = argv[0] + ": " + std::strerror(rc);
        return false;
    }
    int status = 0;
    // A signal can interrupt the wait while the child still runs, so EINTR waits again.
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) {
            why = argv[0] + ": " + std::strerror(errno);
            return false;
        }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
    std::string line;
    for (const std::string& a : argv) line += (line.empty() ? "" : " ") + a;
    why = line + (WIFEXITED(status) ? " ended with status " + std::to_string(WEXITSTATUS(status)) : " was killed");
    return false;
}

void SystemdReminders::RegisterNotificationChannel(const NotificationChannel& channel) {
    // The desktop has no channels; the reminder still names the one it goes on.
    for (const std::string& id : channels_)
        if (id == channel.id) return;
    channels_.push_back(channel.id);
}

void SystemdReminders::SendNotification(const Notification& n, const std::string& channelId) {
    if (!HasUserManager()) {
        nlohmann::ordered_json j;
        j["channel"] = channelId;
        j["title"] = n.title;
        j["text"] = n.text;
        j["largeIcon"] = n.largeIcon;
        j["fireTime"] = FormatUtc(n.fireTime, "%Y-%m-%dT%H:%M:%SZ");
        j["repeatIntervalSeconds"] = n.repeatInterval.count();
        std::string why;
        if (!Files::WriteAtomic(setup_.dataDir + "/reminder.json", j.dump() + "\n", &why))
            engine_.log.Error("Reminder: " + why);
        if (!toldNoScheduler_) {
            toldNoScheduler_ = true;
            engine_.log.Error(
                "Reminder: no systemd user manager to reach, so no scheduler is available; the reminder "
                "is kept in reminder.json and will not be shown");
        }
        return;
    }
    std::string timer = TimerUnit(n), service = ServiceUnit(n);
    Queue([this, timer, service] {
        std::string why = "no home directory to keep the timer in";
        if (setup_.unitDir.empty()) return Report(true, "Reminder: cannot schedule it: " + why);
        std::string base = setup_.unitDir + "/" + kUnitName;
        bool ok = Files::MakeDirectories(setup_.unitDir, why) && Files::WriteAtomic(base + ".service", service, &why) &&
                  Files::WriteAtomic(base + ".timer", timer, &why) &&
                  Run({setup_.systemctl, "--user", "daemon-reload"}, why) &&
                  Run({setup_.systemctl, "--user", "enable", "--now", std::string(kUnitName) + ".timer"}, why);
        if (!ok) Report(true, "Reminder: cannot schedule it: " + why);
    });
}

void SystemdReminders::CancelAllNotifications() {
    std::error_code ec;
    std::string pending = setup_.dataDir + "/reminder.json";
    // Done even when a user manager is present, as the file may remain from a time when there was
    // none.
    if (std::filesystem::exists(pending, ec)) Files::Remove(pending);
    if (!HasUserManager()) return;
    Queue([this] {
        std::string base = setup_.unitDir + "/" + kUnitName;
        std::error_code ec;
        // Checked inside the job, so units written by a reminder queued just before are seen. With
        // neither file there, systemctl is not started.
        if (!std::filesystem::exists(base + ".timer", ec) && !std::filesystem::exists(base + ".service", ec)) return;
        std::string why;
        // Disabled while the unit file still exists, since systemctl needs it to find the links to
        // remove.
        bool ok = Run({setup_.systemctl, "--user", "disable", "--now", std::string(kUnitName) + ".timer"}, why);
        Files::Remove(base + ".timer");
        Files::Remove(base + ".service");
        // Run stands before "&& ok" so that the reload happens even after a failed disable; the
        // files are gone by then either way.
        ok = Run({setup_.systemctl, "--user", "daemon-reload"}, why) && ok;
        if (!ok) Report(true, "Reminder: cannot cancel it: " + why);
    });
}
