#pragma once

namespace quorvel::server {

class ServerCore;

/// The chat rooms' requests, their socket channels and the unread numbers in every reply's extras.
void AddChatRoomHandlers(ServerCore& core);

}  // namespace quorvel::server
