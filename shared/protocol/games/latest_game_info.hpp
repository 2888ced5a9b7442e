#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/model/game/game_turn.hpp"
#include "shared/model/orders/game_order.hpp"
#include "shared/model/orders/teammate_orders.hpp"
#include "shared/model/standing/game_standing.hpp"
#include "shared/protocol/games/game_message.hpp"
#include "shared/protocol/progress/toasts.hpp"

namespace quorvel {

class BinaryIO;

/// The latest state of a game as the player who asks may see it.
struct LatestGameInfo {
    std::optional<OrderList> ActiveOrders;  ///< The reader's, committed or in progress.
    std::optional<std::vector<TerritoryIDType>> ActivePicks;
    std::optional<GameStanding> LatestStanding;
    std::shared_ptr<const GameTurn> LatestTurn;
    std::optional<GameStanding> PreviousTurnStanding;
    std::optional<std::vector<GameMessage>> RecentChat;
    std::optional<Dictionary<PlayerIDType, TeammateOrders>> TeammatesOrders;
    std::optional<quorvel::Toasts> Toasts;
    int TurnNumber = 0;  ///< How many turns have been played.

    void Fields(auto& io) {
        io("ActiveOrders", ActiveOrders);
        io("ActivePicks", ActivePicks);
        io("LatestStanding", LatestStanding);
        io("LatestTurn", LatestTurn);
        io("PreviousTurnStanding", PreviousTurnStanding);
        io("RecentChat", RecentChat);
        io("TeammatesOrders", TeammatesOrders);
        io("Toasts", Toasts);
        io("TurnNumber", TurnNumber);
    }
};

}  // namespace quorvel
