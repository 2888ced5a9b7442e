#pragma once

#include <string>

#include "shared/viewmodels/live/orders_list/orders_list_item_vm.hpp"

// What the player is told when a commit is refused. A refusal that they cannot have caused is thrown.

namespace quorvel {

class ServerException;

std::string ExplainRefusedPicks(const ServerException& error);
/// Tells the player, unless a refresh is all that it takes.
void ReportRefusedOrders(const LiveVM& live, const OrderRows& orders, const ServerException& error);

}  // namespace quorvel
