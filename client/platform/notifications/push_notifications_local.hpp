#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "shared/foundation/time/date_time.hpp"

namespace quorvel {

enum class LocalPushNotificationChannel {
    IdleTimeMaxed,
    ArtifactDigComplete,
    ArtifactUpgradeComplete,
    MortarLoaded,
    ArtifactCooledDown,
};

struct LocalNotification {
    std::string ChannelID;
    std::string Title;
    std::string Text;
    DateTime FireTime;  ///< In local time.
};

/// What the game expects of the device's notifications.
class ILocalNotificationProvider {
public:
    virtual ~ILocalNotificationProvider() = default;

    virtual void RegisterChannel(std::string_view id, std::string_view name, std::string_view description) = 0;
    /// Returns the notification's number.
    virtual int Schedule(const LocalNotification& notification) = 0;
    virtual void CancelAllScheduled() = 0;
};

/// The Idle mode's reminders. Unless another provider is set, they go to the desktop's notification service, for as
/// long as the game runs.
namespace PushNotificationsLocal {

void SetProvider(std::shared_ptr<ILocalNotificationProvider> provider);

std::string_view ChannelName(LocalPushNotificationChannel channel);
std::string_view ChannelDescription(LocalPushNotificationChannel channel);

/// `scheduleFor` is in local time; a moment that has passed is skipped.
void ScheduleNotification(LocalPushNotificationChannel channel, DateTime scheduleFor, const std::string& header,
                          const std::string& body);
void CancelNotifications();

}  // namespace PushNotificationsLocal
}  // namespace quorvel
