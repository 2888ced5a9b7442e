#pragma once

#include <string_view>

#include "shared/viewmodels/facades/scheduling.hpp"

/// Keeps a background refresh of the open game from interleaving with other messages. While it is engaged the
/// transport queues what is sent, and is told when to send it.
namespace quorvel::MessageBlocker {

/// The transport's way to send what it has queued.
void SetDisableCallback(Action sendQueued);

/// False when the blocker is engaged already. `allowNextMessageThrough` lets the caller's own request out first.
bool Start(std::string_view sourceForLog, bool allowNextMessageThrough);
void Stop();
bool IsActive();

/// The transport asks this once before each send.
bool CanSendMessage();
/// Lets go when the reply that it waits for has taken too long, and tells whether it did.
bool CheckTimeout();

}  // namespace quorvel::MessageBlocker
