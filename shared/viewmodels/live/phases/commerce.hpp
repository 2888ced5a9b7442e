#pragma once

#include <optional>

#include "shared/foundation/core/ids.hpp"

// Gold in a commerce game: what this turn's orders leave of it, and the cities that it buys.

namespace quorvel {

class BuildingTurnState;
class LiveVM;

namespace Commerce {

/// The player's gold less what this turn's orders cost. None outside a commerce game, for a spectator, and before the
/// latest standing has arrived.
std::optional<int> GoldAfterOrders(const LiveVM& root);

/// Whether the game lets players build cities, and the viewer is one of them.
bool CanBuildCities(const LiveVM& root);

enum class CityPurchase {
    Built,
    /// Not a city game, not a player, or not the player's territory.
    NotAllowed,
    CannotAfford,
};

/// What the next city costs there, counting the cities bought there this turn.
int CityCostOn(const BuildingTurnState& state, TerritoryIDType territoryID);

/// Buys one more city on the territory with this turn's one purchase order, and shows it on the map.
CityPurchase TryBuildCity(BuildingTurnState& state, TerritoryIDType territoryID);

}  // namespace Commerce
}  // namespace quorvel
