#pragma once

#include "shared/foundation/messages/message_type_list.hpp"

namespace quorvel::MessageTypes {

// The messages of the notifications. The numbers are part of the protocol; a new one takes a number no feature uses.

inline constexpr MessageType SetNotificationSettings{22};
inline constexpr MessageType ChangePushNotifications{28};
inline constexpr MessageType RemovePushNotificationDevice{29};
inline constexpr MessageType AcknowledgeToast{178};
inline constexpr MessageType GetInAppNotifications{302};
inline constexpr MessageType DeleteInAppNotification{303};
inline constexpr MessageType AcknowledgeInAppNotifications{304};

inline constexpr auto kNotificationTypes =
    ListMessageTypes<SetNotificationSettings, ChangePushNotifications, RemovePushNotificationDevice, AcknowledgeToast,
                     GetInAppNotifications, DeleteInAppNotification, AcknowledgeInAppNotifications>();

}  // namespace quorvel::MessageTypes
