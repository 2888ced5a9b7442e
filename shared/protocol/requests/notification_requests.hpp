#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "shared/foundation/messages/notification_message_types.hpp"
#include "shared/protocol/messaging/auth.hpp"
#include "shared/protocol/messaging/request.hpp"
#include "shared/protocol/players/notifications.hpp"

namespace quorvel::Message {

inline constexpr Request<void(Auth, std::string notificationTypeID, bool push, bool inApp, EmailSetting email,
                              std::optional<std::string> subParameterOpt)>
    SetNotificationSettingsAsync{MessageTypes::SetNotificationSettings};

/// Registers this device for push notifications; `isKelv` tells that it runs the Idle mode.
inline constexpr Request<void(Auth, std::string pushNotificationID, std::string deviceName, bool isKelv)>
    ChangePushNotificationsAsync{MessageTypes::ChangePushNotifications};

/// `disable` tells that the player switched notifications off, rather than removing the device or signing out.
inline constexpr Request<void(Auth, std::string pushNotificationID, bool disable)> RemovePushNotificationDeviceAsync{
    MessageTypes::RemovePushNotificationDevice};

inline constexpr Request<std::optional<GetInAppNotificationsReturn>(Auth, int offset, int numPerPage)>
    GetInAppNotificationsAsync{MessageTypes::GetInAppNotifications};

inline constexpr Request<void(Auth, std::int64_t id)> DeleteInAppNotificationAsync{
    MessageTypes::DeleteInAppNotification};

inline constexpr Request<void(Auth, std::vector<std::int64_t> ids)> AcknowledgeInAppNotificationsAsync{
    MessageTypes::AcknowledgeInAppNotifications};

inline constexpr Request<void(Auth, std::vector<std::int64_t> toastIDs)> AcknowledgeToastAsync{
    MessageTypes::AcknowledgeToast};

}  // namespace quorvel::Message
