#pragma once

#include <memory>
#include <vector>

#include "shared/idle/levels/kelv_level.hpp"
#include "shared/idle/player/kelv_opponent.hpp"
#include "shared/model/map/map_details.hpp"
#include "tools/idlelevels/core/recipes.hpp"

namespace quorvel::idlelevels {

/// The id of a challenge's computer opponent.
inline constexpr int ChallengeOpponentID = -1000;

/// Lays a level out on its map: costs that grow with the distance from the start, and the assets, recipes, caches,
/// powers and dig sites of the economy spread along the way. The same row, economy and map give the same level.
std::shared_ptr<KelvLevel> GenerateLevel(const LevelRecipe& recipe, const Economy& economy, const MapDetails& map);

/// The opponent of a challenge: it starts as far from the player as the map allows, and plays by its advancements.
std::vector<KelvOpponent> GenerateOpponents(const LevelRecipe& recipe, const KelvLevel& level, const MapDetails& map);

/// The level's start, and every territory in the order of its distance from it.
std::vector<TerritoryIDType> DistanceOrder(const MapDetails& map, TerritoryIDType start,
                                           Dictionary<TerritoryIDType, int>* distances = nullptr);

}  // namespace quorvel::idlelevels
