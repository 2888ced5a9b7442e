#include "shared/model/game/game_turn.hpp"

#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/collections/sequences.hpp"
#include "shared/model/orders/game_order.hpp"

namespace quorvel {

GameTurn GameTurn::Clone() const {
    return {SharedUtility::Select(Orders, &GameOrder::Clone), MoveOrder, TurnNumber, TurnTime};
}

template <class IO>
void GameTurn::Fields(IO& io) {
    io("MoveOrder", MoveOrder);
    io("Orders", Orders);
    io("TurnNumber", TurnNumber);
    io("TurnTime", TurnTime);
}

template void GameTurn::Fields(BinaryIO&);

}  // namespace quorvel
