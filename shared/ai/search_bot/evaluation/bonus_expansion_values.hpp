#pragma once

#include "shared/ai/search_bot/map/bot_map.hpp"

// How worthwhile it is to take a bonus by expanding into it: income for cost, cut down by what threatens it.
namespace quorvel::Veduridevev::BonusExpansionValueCalculator {

inline constexpr double TerritoryMultiplicator = 0.9;
inline constexpr double NeutralKillsMultiplicator = 1.0;
inline constexpr double NeutralsMultiplicator = 0.5;

double GetExpansionValue(BotMain& state, BotBonus& bonus, bool useNeighborBonusFactor);
double GetIncomeCostsRatio(BotMain& state, const BotBonus& bonus);
bool IsExpansionWorthless(const BotMain& state, const BotBonus& bonus);
double GetNeutralArmiesFactor(int neutralArmies);
double GetTerritoryFactor(int territories);
double GetImmediatelyCounteredTerritoryFactor(int immediatelyCounteredTerritories);
double GetAllCounteredTerritoryFactor(int allCounteredTerritories);
double GetOpponentInNeighborBonusFactor(int amountNeighborBonuses);
double getBorderTerritoriesFactor(const BotMain& state, const BotBonus& bonus);
double GetNeighborBonusesFactor(BotMain& state, BotBonus& bonus);
int GetCounteredTerritories(const BotMain& state, const BotBonus& bonus, PlayerIDType playerID);

/// Recomputes each bonus's value in `temporaryMap` and writes whether it is worth expanding into in `mapToWriteIn`.
void ClassifyBonuses(BotMain& state, BotMap& temporaryMap, BotMap& mapToWriteIn);
/// The bonuses we own or border, the most valuable first, judged by their whole-number values.
BonusRefs SortAccessibleBonuses(const BotMap& mapToUse);
void AddExtraValueForFirstTurnBonus(BotBonus& bonus);

}  // namespace quorvel::Veduridevev::BonusExpansionValueCalculator
