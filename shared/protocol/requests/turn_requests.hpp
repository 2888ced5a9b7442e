#pragma once

#include <optional>
#include <vector>

#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/messages/turn_message_types.hpp"
#include "shared/model/game/game_turn.hpp"
#include "shared/model/orders/game_order.hpp"
#include "shared/model/standing/game_standing.hpp"
#include "shared/protocol/messaging/auth.hpp"
#include "shared/protocol/messaging/request.hpp"

namespace quorvel::Message {

/// Commits a turn's orders. The result tells whether that ended the player's vacation.
inline constexpr Request<bool(Auth, GameIDType, OrderList orders, int turnNumber, bool autopilotUsed, bool useMods)>
    SendOrdersAsync{MessageTypes::SendOrders, Routing::ByGame};

/// Saves orders that are still being built.
inline constexpr Request<bool(Auth, GameIDType, std::optional<OrderList> orders, int turnNumber)>
    SendInProgressOrdersAsync{MessageTypes::SendInProgressOrders, Routing::ByGame};

/// Commits the picks of starting territories. The result tells whether that ended the player's vacation.
inline constexpr Request<bool(Auth, GameIDType, std::optional<std::vector<TerritoryIDType>> picks, bool autopilotUsed,
                              bool useMods)>
    SendTerritoryPicksAsync{MessageTypes::SendTerritoryPicks, Routing::ByGame};

inline constexpr Request<bool(Auth, GameIDType, std::optional<std::vector<TerritoryIDType>> picks)>
    SendInProgressPicksAsync{MessageTypes::SendInProgressPicks, Routing::ByGame};

inline constexpr Request<std::optional<std::vector<TerritoryIDType>>(Auth, GameIDType, PlayerIDType targetPlayerID)>
    GetTerritoryPicksAsync{MessageTypes::GetTerritoryPicks, Routing::ByGame};

/// The turns come in the order asked for; one that the server cannot give is absent in its place.
inline constexpr Request<std::optional<std::vector<std::optional<GameTurn>>>(
    Auth, GameIDType, std::optional<std::vector<int>> turnNumbers)>
    GetTurnsAuthenticatedAsync{MessageTypes::GetTurnsAuthenticated, Routing::ByGame};

/// The same for standings. Number -1 is the one that territories were picked from.
inline constexpr Request<std::optional<std::vector<std::optional<GameStanding>>>(
    Auth, GameIDType, std::optional<std::vector<int>> turnNumbers)>
    GetGameStandingsAuthenticatedAsync{MessageTypes::GetGameStandingsAuthenticated, Routing::ByGame};

}  // namespace quorvel::Message
