#pragma once

#include <string>

#include "shared/ai/search_bot/move/moves.hpp"

/// Plans how the bot takes a list of territories in one turn, all of them or none.
namespace quorvel::Veduridevev::TakeTerritoriesTaskCalculator {

/// `maxDeploymentArg` -1 sets no limit. The level is accepted and plays no part.
MovesPtr CalculateTakeTerritoriesTask(BotMain& state, int maxDeploymentArg, const TerritoryRefs& territoriesToTake,
                                      DeploymentType conservativeLevel, const std::string& attackSource);
/// Takes the best neutral territory of the bonus, or, with `acceptStackOnly`, only gathers armies for it.
MovesPtr CalculateOneStepExpandBonusTask(BotMain& state, int maxDeploymentArg, const BotBonus& bonus,
                                         bool acceptStackOnly, const BotMap& workingMap,
                                         DeploymentType conservativeLevel);
BotTerritory* GetBestNeighborTerritory(BotMain& state, const BotTerritory& missingTerritory,
                                       const Moves& madeExpansionDecisions, const TerritoryRefs& territoriesToTake);
int GetMissingArmies(const BotTerritory& expandingTerritory, const BotTerritory& toBeTakenTerritory,
                     const Moves& madeExpansionDecisions);
Armies GetOverflowIdleArmies(const BotTerritory& territory, const Moves& expansionDecisions);
TerritoryRefs GetStillMissingTerritories(const Moves& madeExpansionDecisions, const TerritoryRefs& territoriesToTake);
TerritoryRefs GetStillMissingNeighborTerritories(const BotTerritory& territory, const Moves& madeExpansionDecisions,
                                                 const TerritoryRefs& territoriesToTake);

}  // namespace quorvel::Veduridevev::TakeTerritoriesTaskCalculator
