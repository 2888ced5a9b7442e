#pragma once

#include <optional>
#include <span>
#include <vector>

#include "shared/model/orders/game_order.hpp"

// Orders that have been entered but not played.

namespace quorvel {

struct TeammateOrders;

/// One order for each pick, numbered from 0.
OrderList BuildPicks(PlayerIDType playerID, std::span<const TerritoryIDType> territories);
/// The reverse. Every order must be a pick.
std::vector<TerritoryIDType> PickedTerritories(const OrderList& picks);
/// The teammate's picks as orders, if there are any, or else their orders.
OrderList OrdersOf(PlayerIDType teammate, const TeammateOrders& plans);

/// The card that the order plays or discards.
std::optional<CardInstanceIDType> GetCardInstanceID(const GameOrder& order);

/// What a move or an airlift takes from the territory. A percentage reserves nothing.
Armies ArmiesSentFrom(TerritoryIDType territoryID, const GameOrder& order);

/// Adds what the order would place, armies or cities, to a standing. Other orders do not show before they are played.
void AddPlacement(GameStanding& standing, const GameOrder& order);
void RemovePlacement(GameStanding& standing, const GameOrder& order);

}  // namespace quorvel
