#pragma once

#include <chrono>
#include <string>
#include <vector>

// The local notification service, with notification channels.
struct NotificationChannel {
    std::string id;
    std::string name;
    std::string description;
    int importance = 0;
    bool canBypassDnd = false;
    bool canShowBadge = false;
    bool enableLights = false;
    bool enableVibration = false;
    std::vector<long long> vibrationPattern;
    int lockScreenVisibility = 0;
};

struct Notification {
    using Clock = std::chrono::system_clock;
    std::string title;
    std::string text;
    std::string smallIcon;  // empty: the service's default
    std::string largeIcon;  // the name of an icon resource of the app
    Clock::time_point fireTime;
    std::chrono::seconds repeatInterval{0};  // zero: once
    // The options the reminder leaves unset.
    int style = 0;
    int number = 0;
    bool shouldAutoCancel = false;
    bool usesStopwatch = false;
    bool showTimestamp = false;
    std::string group;
    std::string sortKey;
    std::string intentData;
    bool hasColor = false;
};

class Notifications {
public:
    virtual ~Notifications() = default;
    // Registering an identifier again is harmless.
    virtual void RegisterNotificationChannel(const NotificationChannel& channel) = 0;
    // Removes every scheduled and every shown notification of the app.
    virtual void CancelAllNotifications() = 0;
    // Shown at its fire time and again after every repeat interval, also while the game is not running.
    virtual void SendNotification(const Notification& notification, const std::string& channelId) = 0;
};
