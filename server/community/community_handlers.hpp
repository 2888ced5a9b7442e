#pragma once

namespace quorvel::server {

class ServerCore;

/// The chat rooms' requests, their socket channels and the unread numbers in every reply's extras.
void AddChatRoomHandlers(ServerCore& core);
/// The public forums: their threads, posts, votes and watchers.
void AddForumHandlers(ServerCore& core);
/// Private mail between players, and finding it.
void AddMailHandlers(ServerCore& core);

}  // namespace quorvel::server
