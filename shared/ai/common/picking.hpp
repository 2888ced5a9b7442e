#pragma once

#include "shared/ai/common/seat.hpp"

// What the bots share when they choose starting territories.
namespace quorvel::Picking {

/// In a scenario distribution, the only territories that the seat may pick.
std::optional<TerritoryList> ScenarioTerritories(const Seat& seat);
/// Those that can be picked, in the standing's order.
TerritoryList Available(const GameStanding& standing);
/// So many picks are enough even if every other player takes our favourites first.
int MaxPicks(const Seat& seat);

/// The seed and available territories around it, depth first, a whole ring of neighbours at a time. The search passes
/// over territories that are not available, but not for ever: the result may be short of `maxPicks`.
TerritorySet ClusterOut(TerritoryIDType seed, const GameStanding& standing, const MapDetails& map, int maxPicks);
/// The picks, followed by as many of the others, in their order, as it takes to reach `maxPicks`.
TerritoryList TopUp(TerritorySet picks, const TerritoryList& others, int maxPicks);

}  // namespace quorvel::Picking
