#pragma once

#include "shared/foundation/messages/message_type_list.hpp"

namespace quorvel::MessageTypes {

// The messages of the ladders. The numbers are part of the protocol; a new one takes a number no feature uses.

inline constexpr MessageType GetLadder{322};
inline constexpr MessageType JoinLadder{323};
inline constexpr MessageType LeaveLadder{324};

inline constexpr auto kLadderTypes = ListMessageTypes<GetLadder, JoinLadder, LeaveLadder>();

}  // namespace quorvel::MessageTypes
