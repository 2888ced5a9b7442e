#pragma once

#include "shared/foundation/messages/message_type_list.hpp"

namespace quorvel::MessageTypes {

// The messages of the games' details. The numbers are part of the protocol; a new one takes a number no feature uses.

inline constexpr MessageType GetGameDetails{34};
inline constexpr MessageType GameRefresh{35};
inline constexpr MessageType RegisterTurnWatched{37};
inline constexpr MessageType GetLatestGameInfoAuthenticated{42};
inline constexpr MessageType GetGameLinks{43};
inline constexpr MessageType GetGameSettings{44};
inline constexpr MessageType GameCustomMessage{45};
inline constexpr MessageType GetEndGameWindowData{82};
inline constexpr MessageType GetEndGameWindowDataSPE{83};

inline constexpr auto kGameTypes =
    ListMessageTypes<GetGameDetails, GameRefresh, RegisterTurnWatched, GetLatestGameInfoAuthenticated, GetGameLinks,
                     GetGameSettings, GameCustomMessage, GetEndGameWindowData, GetEndGameWindowDataSPE>();

}  // namespace quorvel::MessageTypes
