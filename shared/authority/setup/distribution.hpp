#pragma once

#include "shared/model/game/game_zk.hpp"
#include "shared/model/standing/game_standing.hpp"

namespace quorvel {

/// The first standing of a game, with each territory given to a player, left neutral or opened for picking. On a map
/// with scenarios it also deals one to each team.
GameStanding DistributeTerritories(GameZk& game);

/// A team's cards go to its first member.
void DistributeInitialCards(const GameZk& game, GameStanding& standing);

/// The most territories that one player starts with.
int StartingTerritoryLimit(const GameSettings& settings);

/// The playing players of one scenario of the map, and the territories that they share.
struct ScenarioSide {
    std::vector<PlayerIDType> Players;
    std::vector<TerritoryIDType> Territories;
};

std::vector<ScenarioSide> ScenarioSides(const GameZk& game);

}  // namespace quorvel
