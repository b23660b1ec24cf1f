#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Worker.h"
#include "platform/services/Notifications.h"

class Engine;

// Reminders on a Linux desktop. Where the user has a systemd user manager, a timer unit and its
// service unit in the user's unit directory fire at the reminder's time and every repeat after
// it, also after a logout or a reboot, and the service shows it with notify-send. Where there is
// none, the pending reminder is kept in reminder.json in the data directory and one line says
// that nothing will show it. Programs are started with argument vectors, never through a shell,
// and on a worker thread, so that losing focus never waits on them.
class SystemdReminders : public Notifications {
public:
    struct Setup {
        std::string unitDir;     // $XDG_CONFIG_HOME/systemd/user
        std::string runtimeDir;  // $XDG_RUNTIME_DIR: a user manager listens at systemd/private under it
        std::string dataDir;     // where reminder.json goes without a user manager
        std::string systemctl = "systemctl";
        std::string notifySend = "/usr/bin/notify-send";
        std::string appName = "Tessaline";
        // The icon shown for an icon resource of the game; a name of the icon theme or a path.
        std::function<std::string(const std::string& resource)> icon;
        // `iconName`: the game's icon as the package installs it in the icon theme.
        static Setup FromEnvironment(const std::string& dataDir, const std::string& iconName);
    };
    SystemdReminders(Engine& engine, Setup setup);
    ~SystemdReminders() override;

    void RegisterNotificationChannel(const NotificationChannel& channel) override;
    void CancelAllNotifications() override;
    void SendNotification(const Notification& notification, const std::string& channelId) override;

    // Whether reminders go to a user manager.
    bool HasUserManager() const;
    // Waits until the programs started so far have ended (for tests and for leaving the game).
    void Flush();

    // The unit files for a reminder, as written.
    std::string TimerUnit(const Notification& n) const;
    std::string ServiceUnit(const Notification& n) const;
    // One argument of a unit file's command line, quoted so that systemd reads it back as given.
    static std::string QuoteForUnit(const std::string& argument);

    static constexpr const char* kUnitName = "tessaline-reminder";

private:
    using Job = std::function<void()>;
    void Queue(Job job);
    // Runs a program with these arguments, no shell; false (and the reason) when it fails.
    bool Run(const std::vector<std::string>& argv, std::string& why) const;
    void Report(bool error, const std::string& line);

    Engine& engine_;
    Setup setup_;
    std::vector<std::string> channels_;
    bool toldNoScheduler_ = false;

    Worker worker_;  // last: it stops before what its jobs use goes
};
