#pragma once

#include "client/platform/notifications/push_notifications.hpp"

namespace quorvel::PushNotifications {

/// Takes a message to its game, tournament or link, unless it has been seen in the last few days.
void OnMessageReceived(const PushMessage& message);

}  // namespace quorvel::PushNotifications
