#pragma once

#include "shared/ai/search_bot/map/bot_map.hpp"

/// Steps from every territory of a map to the nearest of some targets, never passing through blocked territories.
/// The largest `int` marks a territory from which no target can be reached.
namespace quorvel::Veduridevev::DistanceCalculator {

inline constexpr int kUnreachable = std::numeric_limits<int>::max();

/// Of every territory of `mapToUse`. Targets and blocked territories are records of that map; a blocked territory
/// gets its own distance but passes none on.
Dictionary<TerritoryIDType, int> CalculateDistances(const BotMap& mapToUse, const TerritoryRefs& toTerritories,
                                                    const TerritoryRefs* blockedTerritories);
/// The territory itself, or its first unblocked neighbour that is strictly nearer.
BotTerritory* GetClosestNeighborToTargetTerritories(BotTerritory& inTerritory,
                                                    const Dictionary<TerritoryIDType, int>& annotatedTerritories,
                                                    const TerritoryRefs* blockedTerritories);

void CalculateDistanceToBorder(BotMain& state, BotMap& mapToWriteIn, const BotMap& mapToUse);
void CalculateDirectDistanceToOpponentTerritories(const BotMap& mapToUse, BotMap& mapToWriteIn);
void CalculateDistanceToOpponentBonuses(BotMap& mapToUse);
void CalculateDistanceToOwnBonuses(BotMap& mapToUse);
void CalculateDistanceToUnimportantTerritories(const BotMap& mapToUse, BotMap& mapToWriteIn);
void CalculateDistanceToImportantExpansionTerritories(const BotMap& mapToUse, BotMap& mapToWriteIn);
void CalculateDistanceToHighlyImportantExpansionTerritories(const BotMap& mapToUse, BotMap& mapToWriteIn);
void CalculateDistanceToOpponentBorderCare3(const BotMap& mapToUse, BotMap& mapToWriteIn);
void CalculateDistanceToOpponentBorderCare4(const BotMap& mapToUse, BotMap& mapToWriteIn);

}  // namespace quorvel::Veduridevev::DistanceCalculator
