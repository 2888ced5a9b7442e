#pragma once

#include "shared/foundation/messages/message_type_list.hpp"

namespace quorvel::MessageTypes {

// The messages of the lists of games. The numbers are part of the protocol; a new one takes a number no feature uses.

inline constexpr MessageType GetOpenGames{10};
inline constexpr MessageType GetMyGames{46};
inline constexpr MessageType GetRTGamesOnTemplate{49};

inline constexpr auto kGameListTypes = ListMessageTypes<GetOpenGames, GetMyGames, GetRTGamesOnTemplate>();

}  // namespace quorvel::MessageTypes
