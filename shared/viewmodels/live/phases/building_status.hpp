#pragma once

#include <string>

#include "shared/viewmodels/live/live_enums.hpp"

namespace quorvel {

class GameLinks;
class LiveVM;

/// The texts of the status panel while a turn is being built.
namespace BuildingStatus {

void DisplayPhase(LiveVM& root, TakingTurnPhase phase);
/// Reminds the player of the cards that they have, or must use.
void DetermineCardText(LiveVM& root);

std::string GetTerritoryDistributionText(const GameLinks& links, bool condensed);
std::string BasicTerritoryDistributionText(int expectedTerritories, bool condensed);

}  // namespace BuildingStatus
}  // namespace quorvel
