#pragma once

#include <functional>

#include "shared/ai/search_bot/map/bot_map.hpp"

namespace quorvel::Veduridevev {

/// What the bot means to do about a bonus.
enum class BonusPlan { None = 0, Break = 1, Defend = 2, TakeOver = 3, PreventTakeOver = 4 };

/// Weighs defending, breaking, taking over and preventing each bonus. A value of -1 marks a bonus that is no
/// candidate for that plan.
namespace BonusValueCalculator {

inline constexpr int BonusAttackFactor = 15;
inline constexpr int BonusDefenseFactor = 10;
inline constexpr int BonusTakeOverFactor = 4;
inline constexpr int BonusPreventTakeOverFactor = 15;

/// Judges by `mapToUse` and writes into the bonuses of `mapToWriteIn`.
void CalculateBonusValues(BotMain& state, const BotMap& mapToUse, BotMap& mapToWriteIn);
/// The same, leaving the values of the bonuses that `leaveOut` names as they were.
void CalculateBonusValues(BotMain& state, const BotMap& mapToUse, BotMap& mapToWriteIn,
                          const std::function<bool(const BotBonus&)>& leaveOut);
void CalculateDefenseValue(BotMain& state, const BotBonus& bonus, BotMap& mapToWriteIn);
void CalculateAttackValue(const BotBonus& bonus, BotMap& mapToWriteIn);
void CalculateTakeOverValue(const BotBonus& bonus, BotMap& mapToWriteIn);
void CalculatePreventValue(BotMain& state, const BotBonus& bonus, BotMap& mapToWriteIn);
int CalculatePreventValue(const BotBonus& bonus, const TerritoryRefs& ownedTerritories, PlayerIDType opponent,
                          int ownArmies);
BonusPlan GetPlanForBonus(const BotBonus& bonus);
int GetAdjustedFactor(const BotBonus& bonus);
BonusRefs GetSortedBonusesAdjustedFactor(const BotMap& mapToUse);

}  // namespace BonusValueCalculator
}  // namespace quorvel::Veduridevev
