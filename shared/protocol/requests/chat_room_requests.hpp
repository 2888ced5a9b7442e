#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/messages/chat_room_message_types.hpp"
#include "shared/foundation/time/time_span.hpp"
#include "shared/protocol/community/chat_room.hpp"
#include "shared/protocol/messaging/auth.hpp"
#include "shared/protocol/messaging/request.hpp"

namespace quorvel::Message {

/// The result is the new message's id.
inline constexpr Request<std::int64_t(Auth, int chatRoomID, std::string message)> SendChatRoomMessageAsync{
    MessageTypes::SendChatRoomMessage};

inline constexpr Request<std::optional<GetChatRoomReturn>(Auth authOpt, int chatRoomID)> GetChatRoomAsync{
    MessageTypes::GetChatRoom};

/// A moderator silences a player for a while.
inline constexpr Request<void(Auth, int chatRoomID, PlayerIDType, TimeSpan timeoutFor)> ChatRoomTimeoutAsync{
    MessageTypes::ChatRoomTimeout};

}  // namespace quorvel::Message
