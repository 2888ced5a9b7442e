#pragma once

#include "shared/model/orders/game_order.hpp"

namespace quorvel::ZkUtility {

/// Inserts the order behind all those of its own and earlier phases. One without a phase goes last.
void AddOrder(OrderList& list, OrderPtr orderToAdd);

/// A list with orders of its own.
OrderList CloneOrders(const OrderList& orders);

/// Whether `gameOrder`, from a player's fogged view of a played turn, can be `adminOrder` of the complete turn.
bool OrdersCouldBeSame(const GameOrder& adminOrder, const GameOrder& gameOrder);

}  // namespace quorvel::ZkUtility
