#pragma once

#include "shared/foundation/messages/message_type_list.hpp"

namespace quorvel::MessageTypes {

// The messages of the Idle mode. The numbers are part of the protocol; a new one takes a number no feature uses.

inline constexpr MessageType KelvUpdate{274};
inline constexpr MessageType KelvGetRevisions{275};
inline constexpr MessageType KelvRetrieve{276};
inline constexpr MessageType KelvAcknowledgeGift{278};
inline constexpr MessageType KelvBattleCheck{280};
inline constexpr MessageType KelvBattleJoin{281};
inline constexpr MessageType KelvBattleLeave{282};
inline constexpr MessageType KelvBattleWaitingForStart{283};
inline constexpr MessageType KelvBattleUpdate{284};
inline constexpr MessageType KelvBattleAttack{286};
inline constexpr MessageType KelvBattleAckAttack{288};
inline constexpr MessageType KelvCreateClanRequest{314};
inline constexpr MessageType KelvFulfillClanRequest{315};
inline constexpr MessageType KelvGetClanRequests{316};

inline constexpr auto kIdleTypes =
    ListMessageTypes<KelvUpdate, KelvGetRevisions, KelvRetrieve, KelvAcknowledgeGift, KelvBattleCheck, KelvBattleJoin,
                     KelvBattleLeave, KelvBattleWaitingForStart, KelvBattleUpdate, KelvBattleAttack,
                     KelvBattleAckAttack, KelvCreateClanRequest, KelvFulfillClanRequest, KelvGetClanRequests>();

}  // namespace quorvel::MessageTypes
