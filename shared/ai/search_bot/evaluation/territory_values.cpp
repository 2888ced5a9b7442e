#include "shared/ai/search_bot/evaluation/territory_values.hpp"

#include <algorithm>
#include <functional>
#include <limits>

#include "shared/ai/search_bot/bot_main.hpp"
#include "shared/foundation/numbers/rounding.hpp"
#include "shared/model/map/map_details.hpp"

namespace quorvel::Veduridevev::TerritoryValueCalculator {
namespace {

int DistanceBonus(int distance) {
    switch (distance) {
        case 1: return 30;
        case 2: return 20;
        case 3: return 10;
        default: return 0;
    }
}

int DistanceBonus(const BotTerritory& territory) {
    return DistanceBonus(territory.DistanceToOpponentBonus) + DistanceBonus(territory.DistanceToOwnBonus);
}

int NeutralDefence(const BotBonus& bonus) {
    return bonus.NeutralArmies().DefensePower();
}

bool IsIn(const TerritoryRefs& list, const BotTerritory* territory) {
    return std::ranges::find(list, territory) != list.end();
}

// The values are sums of large weights. They saturate: a sum that wrapped would turn a rich bonus into a worthless one.
int Add(int a, std::int64_t b) {
    return SaturateToInt(a + b);
}

/// The records of `listed` that the sort of the whole map would hold, in its order: highest key first, equal keys in
/// the map's order, each once. It is that sort with all but the listed left out, at the cost of the listed alone.
template <class Belongs, class Key>
TerritoryRefs SortListedAsTheMap(const BotMap& map, const TerritoryRefs& listed, Belongs belongs, Key key) {
    TerritoryRefs kept;
    for (BotTerritory* territory : listed) {
        if (territory->Parent == &map && belongs(*territory)) {
            kept.push_back(territory);
        }
    }
    const auto position = [](const BotTerritory* t) { return t->Position; };
    std::ranges::sort(kept, {}, position);
    kept.erase(std::ranges::unique(kept).begin(), kept.end());
    return SelectionSort(kept, key);
}

bool IsDefended(const BotTerritory& t) {
    return t.IsOwned() && t.HasOpponentNeighbor();
}

int DefenceKey(const BotTerritory* t) {
    return std::max(0, t->DefenceTerritoryValue);
}

int AttackKey(const BotTerritory* t) {
    return std::max(0, t->AttackTerritoryValue);
}

}  // namespace

void CalculateTerritoryValues(BotMain& state, BotMap& mapToWriteIn, BotMap& mapToUse) {
    for (BotBonus* bonus : mapToUse.Bonuses()) {
        bonus->SetMyExpansionValueHeuristic();
    }
    // Nothing below changes an expansion value, so the best of the visible map is the same for every territory.
    const double bestExpansionValue = BestExpansionValue(*state.VisibleMap);
    for (const BotTerritory* territory : mapToUse.Territories()) {
        if (territory->IsNeutral()) {
            CalculateExpansionTerritoryValue(*territory, mapToWriteIn);
            CalculateFlankingValue(state, *territory, mapToWriteIn);
        } else if (IsOwnedBorderTerritory(state, territory->ID)) {
            CalculateDefenseTerritoryValue(state, *territory, mapToWriteIn, bestExpansionValue);
        }
        if (IsOpponentTerritory(state, territory->ID) || IsNeutralTerritory(state, territory->ID)) {
            CalculateAttackTerritoryValue(state, *territory, mapToWriteIn);
        }
    }
}

void CalculateExpansionTerritoryValue(const BotTerritory& territory, BotMap& mapToWriteIn) {
    const TerritoryRefs sameBonus = territory.GetNeighborsWithinSameBonus();
    int value = 0;
    for (const BotTerritory* neighbor : sameBonus) {
        if (neighbor->IsNeutral()) {
            value += 100;
            if (!neighbor->HasOwnedNeighbor()) {
                value += 1000;
            }
        }
    }
    value += 10 * static_cast<int>(territory.GetOpponentNeighbors().size());
    for (const BotTerritory* neighbor : territory.Neighbors()) {
        if (neighbor->IsNeutral() && !IsIn(sameBonus, neighbor)) {
            value += 1;
        }
    }
    mapToWriteIn.Territory(territory.ID).ExpansionTerritoryValue = value;
}

void CalculateFlankingValue(BotMain& state, const BotTerritory& territory, BotMap& mapToWriteIn) {
    (void)state;
    std::int64_t value = 0;
    for (const BotTerritory* neighbor : territory.Neighbors()) {
        if (neighbor->IsVisible()) {
            continue;
        }
        const bool flanks = std::ranges::any_of(neighbor->Bonuses(), [](const BotBonus* bonus) {
            return bonus->IsOwnedByAnyOpponent() && !IsBonusAlreadyFlanked(*bonus);
        });
        if (flanks) {
            for (const BotBonus* bonus : neighbor->Bonuses()) {
                value += bonus->Amount();
            }
        }
    }
    mapToWriteIn.Territory(territory.ID).FlankingTerritoryValue = SaturateToInt(value);
}

bool IsBonusAlreadyFlanked(const BotBonus& opponentBonus) {
    HashSet<TerritoryIDType> seen;
    for (const BotTerritory* ours : opponentBonus.GetOwnedNeighborTerritories()) {
        for (const BotTerritory* theirs : ours->GetOpponentNeighbors()) {
            if (std::ranges::find(theirs->Details().PartOfBonuses, opponentBonus.ID) !=
                theirs->Details().PartOfBonuses.end()) {
                seen.insert(theirs->ID);
            }
        }
    }
    return seen.size() > 1;
}

double BestExpansionValue(const BotMap& map) {
    // No value is greater than a NaN, nor a NaN than any value: it is left out, as the comparison of each leaves it.
    double best = -std::numeric_limits<double>::infinity();
    for (const BotBonus* bonus : map.Bonuses()) {
        if (bonus->ExpansionValue > best) {
            best = bonus->ExpansionValue;
        }
    }
    return best;
}

void CalculateDefenseTerritoryValue(BotMain& state, const BotTerritory& territory, BotMap& mapToWriteIn) {
    CalculateDefenseTerritoryValue(state, territory, mapToWriteIn, BestExpansionValue(*state.VisibleMap));
}

void CalculateDefenseTerritoryValue(BotMain& state, const BotTerritory& territory, BotMap& mapToWriteIn,
                                    double bestExpansionValue) {
    (void)state;
    int value = Add(1000 * (territory.GetAmountOfBordersToOwnBonus() + territory.GetAmountOfBordersToOpponentBonus()),
                    DistanceBonus(territory));
    for (const BotBonus* bonus : territory.Bonuses()) {
        const std::int64_t amount = bonus->Amount();
        if (bonus->IsOwnedByMyself()) {
            value = Add(value, 1000000 * amount);
        }
        if (bonus->IsOwnedByAnyOpponent()) {
            value = Add(value, 1000000 * amount);
        }
        const int neutrals = NeutralDefence(*bonus);
        value = Add(value, std::max(0, 10 - neutrals));
        // No bonus of the visible map has a greater expansion value.
        const bool isBest = !(bestExpansionValue > bonus->ExpansionValue);
        if (isBest && amount >= 1 && !bonus->IsOwnedByMyself() && !bonus->ContainsOpponentPresence() && neutrals < 8) {
            value = Add(value, 1);
        }
    }
    mapToWriteIn.Territory(territory.ID).DefenceTerritoryValue =
        SaturateToInt(std::int64_t{DEFENSE_ADJUSTMENT_FACTOR} * value);
}

void CalculateAttackTerritoryValue(BotMain& state, const BotTerritory& territory, BotMap& mapToWriteIn) {
    std::int64_t bonusSum = 0;
    bool opponentBonus = false;
    for (const BotBonus* bonus : territory.Bonuses()) {
        bonusSum += bonus->Amount();
        opponentBonus = opponentBonus || bonus->IsOwnedByAnyOpponent();
    }
    int value = Add(1000 * (territory.GetAmountOfBordersToOwnBonus() + territory.GetAmountOfBordersToOpponentBonus()),
                    opponentBonus ? 1000000 * bonusSum : 0);
    // The value that the territory holds already is added, not replaced.
    value = Add(value, territory.AttackTerritoryValue);
    for (const BotBonus* bonus : territory.Bonuses()) {
        const int neutrals = NeutralDefence(*bonus);
        if ((neutrals == 1 || neutrals == 2) && bonus->GetOwnedTerritories().empty()) {
            value = Add(value, 1000 * std::int64_t{bonus->Amount()});
        }
    }
    value = Add(value, DistanceBonus(territory) + static_cast<int>(territory.GetOpponentNeighbors().size()));
    for (const BotBonus* bonus : territory.Bonuses()) {
        const int neutrals = NeutralDefence(*bonus);
        value = Add(value, std::max(0, 10 - neutrals));
        if (state.NumberOfTurns < 1 || !bonus->GetOwnedTerritories().empty() || bonus->Amount() < 1 ||
            bonus->IsOwnedByAnyOpponent() || !state.LastVisibleMapX) {
            continue;
        }
        const bool started = std::ranges::any_of(bonus->GetVisibleOpponentTerritories(), [&](const BotTerritory* t) {
            const BotTerritory& before = state.LastVisibleMapX->Territory(t->ID);
            return before.IsVisible() && before.IsNeutral();
        });
        if (started) {
            const int weight = neutrals <= 2 ? 30 : neutrals <= 4 ? 10 : 5;
            value = Add(value, std::int64_t{weight} * bonus->Amount());
        }
    }
    mapToWriteIn.Territory(territory.ID).AttackTerritoryValue =
        SaturateToInt(std::int64_t{ATTACK_ADJUSTMENT_FACTOR} * value);
}

bool IsOwnedBorderTerritory(const BotMain& state, TerritoryIDType territoryId) {
    const BotTerritory& territory = state.VisibleMap->Territory(territoryId);
    return territory.IsOwned() && territory.HasOpponentNeighbor();
}

bool IsOpponentTerritory(const BotMain& state, TerritoryIDType territoryId) {
    return state.VisibleMap->Territory(territoryId).IsOpponent();
}

bool IsNeutralTerritory(const BotMain& state, TerritoryIDType territoryId) {
    return state.VisibleMap->Territory(territoryId).IsNeutral();
}

TerritoryRefs SortTerritoriesAttackDefense(const TerritoryRefs& unsortedTerritories) {
    return SelectionSort(unsortedTerritories, [](const BotTerritory* t) {
        return std::max(t->AttackTerritoryValue, t->DefenceTerritoryValue);
    });
}

TerritoryRefs SortDefenseValueFullReturn(const TerritoryRefs& inTerritories) {
    return SelectionSort(inTerritories, [](const BotTerritory* t) { return t->DefenceTerritoryValue; });
}

TerritoryRefs SortExpansionValue(const TerritoryRefs& inTerritories) {
    return SelectionSort(inTerritories, [](const BotTerritory* t) { return t->ExpansionTerritoryValue; });
}

TerritoryRefs GetSortedFlankingValueTerritories(const BotMain& state) {
    TerritoryRefs flanking;
    for (BotTerritory* territory : state.VisibleMap->GetVisibleNeutralTerritories()) {
        if (territory->FlankingTerritoryValue >= 1) {
            flanking.push_back(territory);
        }
    }
    return SelectionSort(flanking, [](const BotTerritory* t) { return t->FlankingTerritoryValue; });
}

TerritoryRefs GetSortedAttackValueTerritories(const BotMain& state) {
    // Those above 0 first, by value; the others keep their map order behind them.
    return SelectionSort(state.VisibleMap->AllOpponentTerritories(), AttackKey);
}

TerritoryRefs GetSortedDefenceValueTerritories(const BotMain& state) {
    return SelectionSort(state.VisibleMap->GetOpponentBorderingTerritories(), DefenceKey);
}

TerritoryRefs SortAttackValue(const BotMain& state, const TerritoryRefs& inTerritories) {
    return SortListedAsTheMap(*state.VisibleMap, inTerritories, std::mem_fn(&BotTerritory::IsOpponent), AttackKey);
}

TerritoryRefs SortDefenseValue(const BotMain& state, const TerritoryRefs& inTerritories) {
    return SortListedAsTheMap(*state.VisibleMap, inTerritories, IsDefended, DefenceKey);
}

}  // namespace quorvel::Veduridevev::TerritoryValueCalculator
