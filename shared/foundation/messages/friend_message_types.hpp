#pragma once

#include "shared/foundation/messages/message_type_list.hpp"

namespace quorvel::MessageTypes {

// The messages of the friends, the invite list and the black list. The numbers are part of the protocol; a new one
// takes a number no feature uses.

inline constexpr MessageType GetFriends{0};
inline constexpr MessageType AddToInviteList{52};
inline constexpr MessageType RemoveFromInviteList{53};
inline constexpr MessageType AddToBlackList{54};
inline constexpr MessageType RemoveFromBlackList{55};
inline constexpr MessageType PlayerSearch{171};
inline constexpr MessageType PlayerSearchByID{172};

inline constexpr auto kFriendTypes = ListMessageTypes<GetFriends, AddToInviteList, RemoveFromInviteList, AddToBlackList,
                                                      RemoveFromBlackList, PlayerSearch, PlayerSearchByID>();

}  // namespace quorvel::MessageTypes
