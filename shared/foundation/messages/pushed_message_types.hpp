#pragma once

#include "shared/foundation/messages/message_type_list.hpp"

namespace quorvel::MessageTypes {

// The messages of the pushes, which the server sends unasked. The numbers are part of the protocol; a new one takes a
// number no feature uses.

inline constexpr MessageType PubTest{228};
inline constexpr MessageType GameUpdated{229};
inline constexpr MessageType ChatRoomNewMessage{230};
inline constexpr MessageType GenericDown{231};
inline constexpr MessageType KelvBattleUpdated{285};
inline constexpr MessageType KelvBattleAttacked{287};
inline constexpr MessageType Ping{289};
inline constexpr MessageType ClanWarTimeslotUpdate{298};

inline constexpr auto kPushedTypes =
    ListMessageTypes<PubTest, GameUpdated, ChatRoomNewMessage, GenericDown, KelvBattleUpdated, KelvBattleAttacked, Ping,
                     ClanWarTimeslotUpdate>();

}  // namespace quorvel::MessageTypes
