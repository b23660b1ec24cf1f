/*
 * Registers a notification channel at start, then lets focus drive the reminder: losing focus
 * schedules it, gaining focus cancels it.
 */
#include "services/NotifiacationManger.h"

#include "platform/engine/Engine.h"
#include "platform/services/Notifications.h"
#include "platform/storage/Log.h"

namespace {
// Shared by registration and sending, which must name the same channel.
constexpr const char* kChannel = "channel_id";
}

void NotifiacationManger::Start() {
    NotificationChannel channel;
    channel.id = kChannel;
    channel.name = "Default Channel";
    channel.description = "Generic notifications";
    channel.importance = 3;            // the platform's default importance
    channel.lockScreenVisibility = 0;  // private
    engine().services.notifications->RegisterNotificationChannel(channel);
}

void NotifiacationManger::OnApplicationFocus(bool focus) {
    Engine& e = engine();
    e.log.Info(focus ? "Focus gained" : "Focus lost");
    if (focus) {
        // Cancels everything, not just the reminder, so no notification id has to be kept.
        e.services.notifications->CancelAllNotifications();
        return;
    }
    Notification reminder;
    reminder.title = "Tessaline";
    reminder.text = "Hey, you haven't been in the game in a while! Don't miss a win!";
    reminder.largeIcon = "icon_0";
    // Counted from the moment focus is lost: leaving at 18:00 on Monday sets the first reminder
    // for 18:00 on Tuesday, then one every 24 hours.
    reminder.fireTime = Notification::Clock::now() + std::chrono::hours(24);
    reminder.repeatInterval = std::chrono::hours(24);
    e.services.notifications->SendNotification(reminder, kChannel);
    e.log.Info("Reminder sent for a day from now, repeating daily");
}
