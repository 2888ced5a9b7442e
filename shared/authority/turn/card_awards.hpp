#pragma once

#include "shared/model/game/game_zk.hpp"
#include "shared/model/orders/game_order.hpp"

namespace quorvel {

/// Draws the pieces that a player earns in one turn. The order also names the whole cards that they complete.
OrderPtr CreateCardAward(PlayerIDType playerID, const GameZk& game, const GameStanding& standing);

}  // namespace quorvel
