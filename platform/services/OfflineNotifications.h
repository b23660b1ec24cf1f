#pragma once

#include <string>

#include "platform/services/Notifications.h"

// Notifications where the platform has no scheduler for them: nothing is shown, nothing is left
// to cancel.
class OfflineNotifications : public Notifications {
public:
    void RegisterNotificationChannel(const NotificationChannel&) override {}
    void CancelAllNotifications() override {}
    void SendNotification(const Notification&, const std::string&) override {}
};
