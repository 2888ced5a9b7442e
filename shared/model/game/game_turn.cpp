#include "shared/model/game/game_turn.hpp"

#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/collections/sequences.hpp"
#include "shared/model/orders/game_order.hpp"

namespace quorvel {

GameTurn GameTurn::Clone() const {
    return {SharedUtility::Select(Orders, &GameOrder::Clone), MoveOrder, TurnNumber, TurnTime};
}

void GameTurn::Fields(BinaryIO& io) {
    io(MoveOrder, Orders, TurnNumber, TurnTime);
}

}  // namespace quorvel
