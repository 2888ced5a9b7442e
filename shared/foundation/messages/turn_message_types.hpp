#pragma once

#include "shared/foundation/messages/message_type_list.hpp"

namespace quorvel::MessageTypes {

// The messages of the turns. The numbers are part of the protocol; a new one takes a number no feature uses.

inline constexpr MessageType SendOrders{71};
inline constexpr MessageType SendInProgressOrders{72};
inline constexpr MessageType SendTerritoryPicks{73};
inline constexpr MessageType SendInProgressPicks{74};
inline constexpr MessageType GetTerritoryPicks{76};
inline constexpr MessageType GetTurnsAuthenticated{79};
inline constexpr MessageType GetGameStandingsAuthenticated{80};

inline constexpr auto kTurnTypes =
    ListMessageTypes<SendOrders, SendInProgressOrders, SendTerritoryPicks, SendInProgressPicks, GetTerritoryPicks,
                     GetTurnsAuthenticated, GetGameStandingsAuthenticated>();

}  // namespace quorvel::MessageTypes
