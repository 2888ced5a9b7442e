#pragma once

#include <optional>
#include <vector>

#include "shared/model/orders/game_order.hpp"

namespace quorvel {

/// What one teammate plans for the current turn: orders, or picks while territories are being distributed.
struct TeammateOrders {
    /// Grows each time the teammate saves, and starts again with every turn.
    int OrderRevision = 0;
    std::optional<OrderList> Orders;
    std::optional<std::vector<TerritoryIDType>> Picks;

    void Fields(auto& io) {
        io("OrderRevision", OrderRevision);
        io("Orders", Orders);
        io("Picks", Picks);
    }
};

}  // namespace quorvel
