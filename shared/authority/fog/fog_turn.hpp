#pragma once

#include "shared/authority/fog/fog_viewer.hpp"
#include "shared/model/game/game_turn.hpp"
#include "shared/model/orders/game_order.hpp"

namespace quorvel::ServerOrder {

struct FoggedTurn {
    GameTurn Turn;
    /// The place among its orders that matches `ordersAppliedReference` among those of the whole turn.
    int OrdersApplied = 0;
};

/// A copy of a played turn as the viewer saw it, each order with the territories that it changed in their view.
/// In a game with fog or mods, the standing is advanced from the start of the turn to its end.
FoggedTurn FogTurn(const FogViewer& viewer, const GameTurn& turn, GameStanding& standing,
                   int ordersAppliedReference = 0);

/// A copy of the order with its secrets taken out, or null when the viewer sees nothing of it.
OrderPtr FogOrder(const FogViewer& viewer, const GameOrder& order, const GameStanding& standingBefore);

}  // namespace quorvel::ServerOrder
