#pragma once

#include <vector>

#include "shared/ai/search_bot/map/bot_map.hpp"

/// Gives territories their expansion, flanking, defence and attack values, and ranks territories by them.
namespace quorvel::Veduridevev::TerritoryValueCalculator {

inline constexpr int LOWEST_MEDIUM_PRIORITY_VALUE = 1000;
inline constexpr int LOWEST_HIGH_PRIORITY_VALUE = 1000000;
inline constexpr int ATTACK_ADJUSTMENT_FACTOR = 4;
inline constexpr int DEFENSE_ADJUSTMENT_FACTOR = 4;

/// Writes into `mapToWriteIn`, judging by `mapToUse`.
void CalculateTerritoryValues(BotMain& state, BotMap& mapToWriteIn, BotMap& mapToUse);

/// Writes what `CalculateTerritoryValues` writes, again and again, while the map judged by changes only in who owns
/// its territories and how many armies they hold, as it does while moves are committed. The first pass values every
/// territory; a later one works out again only the values of the territories near those that changed and of the
/// bonuses whose answers they change, and leaves the others, which a pass over all of them would write as they are.
/// A pass values everything again when the best expansion value of the visible map moved, and when both maps are one,
/// since the attack value then grows with every pass.
class TerritoryValueKeeper {
public:
    TerritoryValueKeeper(BotMain& state, BotMap& mapToWriteIn, BotMap& mapToUse);
    void Refresh();

private:
    void Snapshot();
    void ValueEverything();

    BotMain& _state;
    BotMap& _write;
    BotMap& _use;
    bool _valued = false;
    double _bestExpansionValue = 0;
    std::vector<PlayerIDType> _owners;
    std::vector<Armies> _armies;
    /// For each territory, by position, those that list it among their neighbours.
    std::vector<std::vector<std::size_t>> _listedBy;
    /// For each bonus, by position, the bonuses that count it among their neighbour bonuses.
    std::vector<std::vector<std::size_t>> _neighborOf;
};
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
