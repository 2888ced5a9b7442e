#pragma once

#include "shared/foundation/messages/message_type_list.hpp"

namespace quorvel::MessageTypes {

// The messages of the connection. The numbers are part of the protocol; a new one takes a number no feature uses.

inline constexpr MessageType GetServerTime{225};
inline constexpr MessageType Subscribe{226};
inline constexpr MessageType Unsubscribe{227};
inline constexpr MessageType GetSocketLog{232};
inline constexpr MessageType GetSocketLogGame{233};
inline constexpr MessageType Pong{290};

inline constexpr auto kConnectionTypes =
    ListMessageTypes<GetServerTime, Subscribe, Unsubscribe, GetSocketLog, GetSocketLogGame, Pong>();

}  // namespace quorvel::MessageTypes
