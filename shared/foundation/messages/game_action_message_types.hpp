#pragma once

#include "shared/foundation/messages/message_type_list.hpp"

namespace quorvel::MessageTypes {

// The messages of the actions on a game under way. The numbers are part of the protocol; a new one takes a number no
// feature uses.

inline constexpr MessageType Surrender{64};
inline constexpr MessageType AcceptSurrender{65};
inline constexpr MessageType VoteToEndGame{66};
inline constexpr MessageType BootPlayer{67};
inline constexpr MessageType TakeOverForAI{68};
inline constexpr MessageType CheckAutoBoot{69};
inline constexpr MessageType BeginFirstTurn{75};
inline constexpr MessageType UnCommit{77};

inline constexpr auto kGameActionTypes = ListMessageTypes<Surrender, AcceptSurrender, VoteToEndGame, BootPlayer,
                                                          TakeOverForAI, CheckAutoBoot, BeginFirstTurn, UnCommit>();

}  // namespace quorvel::MessageTypes
