#pragma once

#include "shared/foundation/messages/message_type_list.hpp"

namespace quorvel::MessageTypes {

// The messages of the chat rooms. The numbers are part of the protocol; a new one takes a number no feature uses.

inline constexpr MessageType SendChatRoomMessage{267};
inline constexpr MessageType GetChatRoom{268};
inline constexpr MessageType ChatRoomTimeout{269};

inline constexpr auto kChatRoomTypes = ListMessageTypes<SendChatRoomMessage, GetChatRoom, ChatRoomTimeout>();

}  // namespace quorvel::MessageTypes
