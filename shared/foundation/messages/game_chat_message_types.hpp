#pragma once

#include "shared/foundation/messages/message_type_list.hpp"

namespace quorvel::MessageTypes {

// The messages of the games' chat. The numbers are part of the protocol; a new one takes a number no feature uses.

inline constexpr MessageType Nudge{8};
inline constexpr MessageType SendChat{38};
inline constexpr MessageType RegisterChatView{39};
inline constexpr MessageType RetrieveChat{40};
inline constexpr MessageType RetrievePrivateMessageHistory{41};
inline constexpr MessageType MuteChat{62};

inline constexpr auto kGameChatTypes =
    ListMessageTypes<Nudge, SendChat, RegisterChatView, RetrieveChat, RetrievePrivateMessageHistory, MuteChat>();

}  // namespace quorvel::MessageTypes
