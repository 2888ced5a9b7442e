#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "server/accounts/accounts.hpp"
#include "server/store/store.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/time/time_span.hpp"
#include "shared/protocol/community/chat_room.hpp"

// The chat rooms: room 0 is everyone's, any other is the clan of that number and only its members reach it.

namespace quorvel::server {

class ServerCore;

/// The socket channel that hears a room's new messages.
std::string ChatRoomChannel(int room);

class ChatRooms {
public:
    explicit ChatRooms(Transaction& db) : _db(db) {}

    /// Throws `PermissionDenied` unless the reader, absent when signed out, may read the room.
    void CheckReader(std::optional<PlayerIDType> reader, int room);
    bool MayRead(std::optional<PlayerIDType> reader, int room);
    static bool MayRead(const Account& reader, int room);
    bool IsModerator(const Account& account, int room) const;

    /// The latest messages, oldest first, with who is timed out.
    GetChatRoomReturn Read(std::optional<PlayerIDType> reader, int room);
    /// The ids of the room's messages above `highestKnown`, oldest first, at most the latest hundred.
    std::vector<std::int64_t> NewerThan(int room, std::int64_t highestKnown);

    /// Throws `PermissionDenied` for a room that the sender may not write in, `CannotChatInChatRoom` while they are
    /// timed out or nameless, and `StringTooLong`.
    ChatRoomMessage Post(PlayerIDType sender, int room, const std::string& text);
    /// A moderator silences the player; the notice that says so goes to the room like any message.
    ChatRoomMessage TimeOut(PlayerIDType moderator, int room, PlayerIDType player, TimeSpan duration);

private:
    ChatRoomMessage Insert(int room, const Account* sender, ChatRoomMessageType type, const std::string& text);
    std::optional<DateTime> TimedOutUntil(int room, PlayerIDType player);

    Transaction& _db;
};

}  // namespace quorvel::server
