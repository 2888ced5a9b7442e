#pragma once

#include <span>

#include "shared/model/game/game_zk.hpp"
#include "shared/model/standing/game_standing.hpp"

namespace quorvel {

using PicksByPlayer = Dictionary<PlayerIDType, std::vector<TerritoryIDType>>;

/// Throws a `ServerException` for the first rule that the picks break.
void ValidatePicks(const GamePlayer& player, std::span<const TerritoryIDType> picks, const GameStanding& standing);

// Both hand out the territories that are open for picking, and make the rest neutral. A player whose picks have all
// been taken gets random ones.

/// The order snakes, so that whoever picks last also picks next.
void HonourPicksInOrder(const GameZk& game, const PicksByPlayer& picks, std::vector<PlayerIDType> pickOrder,
                        GameStanding& standing);
/// Teammates take turns within their own scenario.
void HonourPicksByScenario(const GameZk& game, const PicksByPlayer& picks, GameStanding& standing);

}  // namespace quorvel
