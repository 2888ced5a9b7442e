#pragma once

#include "shared/ai/search_bot/map/bot_map.hpp"

/// Gives territories their expansion, flanking, defence and attack values, and ranks territories by them.
namespace quorvel::Veduridevev::TerritoryValueCalculator {

inline constexpr int LOWEST_MEDIUM_PRIORITY_VALUE = 1000;
inline constexpr int LOWEST_HIGH_PRIORITY_VALUE = 1000000;
inline constexpr int ATTACK_ADJUSTMENT_FACTOR = 4;
inline constexpr int DEFENSE_ADJUSTMENT_FACTOR = 4;

/// Writes into `mapToWriteIn`, judging by `mapToUse`.
void CalculateTerritoryValues(BotMain& state, BotMap& mapToWriteIn, BotMap& mapToUse);
void CalculateExpansionTerritoryValue(const BotTerritory& territory, BotMap& mapToWriteIn);
void CalculateFlankingValue(BotMain& state, const BotTerritory& territory, BotMap& mapToWriteIn);
void CalculateDefenseTerritoryValue(BotMain& state, const BotTerritory& territory, BotMap& mapToWriteIn);
/// The same, given `BestExpansionValue` of the visible map.
void CalculateDefenseTerritoryValue(BotMain& state, const BotTerritory& territory, BotMap& mapToWriteIn,
                                    double bestExpansionValue);
/// The greatest expansion value of the map's bonuses, minus infinity for none.
double BestExpansionValue(const BotMap& map);
void CalculateAttackTerritoryValue(BotMain& state, const BotTerritory& territory, BotMap& mapToWriteIn);
bool IsOwnedBorderTerritory(const BotMain& state, TerritoryIDType territoryId);
bool IsOpponentTerritory(const BotMain& state, TerritoryIDType territoryId);
bool IsNeutralTerritory(const BotMain& state, TerritoryIDType territoryId);
bool IsBonusAlreadyFlanked(const BotBonus& opponentBonus);

TerritoryRefs SortTerritoriesAttackDefense(const TerritoryRefs& unsortedTerritories);
TerritoryRefs SortDefenseValueFullReturn(const TerritoryRefs& inTerritories);
TerritoryRefs SortExpansionValue(const TerritoryRefs& inTerritories);
TerritoryRefs GetSortedFlankingValueTerritories(const BotMain& state);
TerritoryRefs GetSortedAttackValueTerritories(const BotMain& state);
TerritoryRefs GetSortedDefenceValueTerritories(const BotMain& state);
/// The order of `GetSortedAttackValueTerritories`, keeping those very records that the list holds.
TerritoryRefs SortAttackValue(const BotMain& state, const TerritoryRefs& inTerritories);
TerritoryRefs SortDefenseValue(const BotMain& state, const TerritoryRefs& inTerritories);

}  // namespace quorvel::Veduridevev::TerritoryValueCalculator
