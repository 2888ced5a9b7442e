#pragma once

#include <memory>
#include <vector>

#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/time/date_time.hpp"

namespace quorvel {

class BinaryIO;
class GameOrder;

/// One played turn: its orders with their results, in the order they happened. A plain copy shares the orders.
struct GameTurn {
    std::vector<std::shared_ptr<GameOrder>> Orders;
    std::vector<PlayerIDType> MoveOrder;
    int TurnNumber = 0;
    DateTime TurnTime;

    /// A copy with orders of its own, for amending or fogging a turn that others share.
    GameTurn Clone() const;

    template <class IO>
    void Fields(IO& io);
};

/// A played turn never changes, so every copy of a game's history shares it.
using GameTurnPtr = std::shared_ptr<const GameTurn>;

}  // namespace quorvel
