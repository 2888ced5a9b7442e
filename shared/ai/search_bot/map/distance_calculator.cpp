/*
 * Measures how many steps each territory of a map lies from a set of targets and stores the result
 * in a distance field of the territories. One breadth-first search, CalculateDistances, does the
 * measuring; the void functions below differ in the targets they pick, the territories they block
 * and the field they fill. Write joins the two halves: it searches one map and stores by ID in
 * another, so a field on one map can describe the ownership shown by another.
 * GetClosestNeighborToTargetTerritories uses a finished table to choose a single step towards the
 * targets.
 */
#include "shared/ai/search_bot/map/distance_calculator.hpp"

#include <deque>
#include <unordered_set>

#include "shared/ai/search_bot/bot_main.hpp"
#include "shared/ai/search_bot/evaluation/territory_values.hpp"

namespace quorvel::Veduridevev::DistanceCalculator {
namespace {

using Field = int BotTerritory::*;

// The table is complete before the first store, so both maps may be the same object, as in the two
// bonus functions. Targets and blocked territories must be records of `mapToUse`; `mapToWriteIn`
// is reached by ID alone.
void Write(const BotMap& mapToUse, BotMap& mapToWriteIn, const TerritoryRefs& targets, const TerritoryRefs* blocked,
           Field field) {
    const Dictionary<TerritoryIDType, int> distances = CalculateDistances(mapToUse, targets, blocked);
    for (const auto& [id, distance] : distances) {
        mapToWriteIn.Territory(id).*field = distance;
    }
}

// A territory that belongs to two of the bonuses appears twice here, which does no harm because
// the search turns its targets into a set.
TerritoryRefs TerritoriesOf(const BonusRefs& bonuses) {
    TerritoryRefs territories;
    for (const BotBonus* bonus : bonuses) {
        territories.insert(territories.end(), bonus->Territories().begin(), bonus->Territories().end());
    }
    return territories;
}

// False for a territory without bonuses, since any_of over nothing is false.
bool HasCategoryOne(const BotTerritory& territory) {
    return std::ranges::any_of(territory.Bonuses(), [](const BotBonus* b) { return b->ExpansionValueCategory == 1; });
}

}  // namespace

// Passes of relaxation in map order settle on the shortest number of steps; a search outward from the targets finds
// the same numbers in one sweep. The search steps backwards along connections, since a territory takes its distance
// from the neighbours that it lists.
Dictionary<TerritoryIDType, int> CalculateDistances(const BotMap& mapToUse, const TerritoryRefs& toTerritories,
                                                    const TerritoryRefs* blockedTerritories) {
    // Targets are compared by address, so a record of another map with the same ID would match
    // nothing.
    const std::unordered_set<const BotTerritory*> targets(toTerritories.begin(), toTerritories.end());
    std::unordered_set<const BotTerritory*> blocked;
    if (blockedTerritories) {
        blocked.insert(blockedTerritories->begin(), blockedTerritories->end());
    }
    // For each territory, those that name it as a neighbour. If A lists B but B does not list A, a
    // target B gives A the distance 1, while a target A leaves B unreachable.
    std::unordered_map<const BotTerritory*, std::vector<BotTerritory*>> listedBy;
    for (BotTerritory* territory : mapToUse.Territories()) {
        for (const BotTerritory* neighbor : territory->Neighbors()) {
            listedBy[neighbor].push_back(territory);
        }
    }
    std::unordered_map<const BotTerritory*, int> distance;
    std::deque<const BotTerritory*> queue;
    // Walking the map instead of the target list queues each target once, however often the caller
    // named it.
    for (const BotTerritory* territory : mapToUse.Territories()) {
        if (targets.contains(territory)) {
            distance[territory] = 0;
            queue.push_back(territory);
        }
    }
    while (!queue.empty()) {
        const BotTerritory* current = queue.front();
        queue.pop_front();
        // The distance was set when the territory was queued; only its spreading is stopped. In a
        // row T, X, Y with target T and X blocked, X gets 1 and Y stays unreachable. A blocked
        // target likewise keeps 0 and passes nothing on.
        if (blocked.contains(current)) {
            continue;
        }
        const int next = distance.at(current) + 1;
        for (const BotTerritory* lister : listedBy[current]) {
            // The queue hands out territories in order of rising distance, so the first value
            // found is the shortest and is not overwritten.
            if (!distance.contains(lister)) {
                distance[lister] = next;
                queue.push_back(lister);
            }
        }
    }
    Dictionary<TerritoryIDType, int> table;
    // Unreached territories get an entry too, which lets readers of the table use `at` for any
    // territory of the map.
    for (const BotTerritory* territory : mapToUse.Territories()) {
        const auto found = distance.find(territory);
        table.emplace(territory->ID, found == distance.end() ? kUnreachable : found->second);
    }
    return table;
}

// With 3 here and neighbours at 2, 2 and 1, the last one is returned; among equals the first
// listed wins. A result equal to `inTerritory` means that no allowed step leads nearer. The table
// must hold the IDs of the territory and of its unblocked neighbours.
BotTerritory* GetClosestNeighborToTargetTerritories(BotTerritory& inTerritory,
                                                    const Dictionary<TerritoryIDType, int>& annotatedTerritories,
                                                    const TerritoryRefs* blockedTerritories) {
    BotTerritory* closest = &inTerritory;
    int best = annotatedTerritories.at(inTerritory.ID);
    for (BotTerritory* neighbor : inTerritory.Neighbors()) {
        if (blockedTerritories && std::ranges::find(*blockedTerritories, neighbor) != blockedTerritories->end()) {
            continue;
        }
        if (const int value = annotatedTerritories.at(neighbor->ID); value < best) {
            closest = neighbor;
            best = value;
        }
    }
    return closest;
}

// Neutral territories count as targets as well as opponents, so an owned territory beside either
// gets 1. The map to write comes before the map to read here, the reverse of the functions below
// that take two maps.
void CalculateDistanceToBorder(BotMain& state, BotMap& mapToWriteIn, const BotMap& mapToUse) {
    const PlayerIDType me = state.MyID();
    Write(mapToUse, mapToWriteIn,
          Where(mapToUse.Territories(), [&](const BotTerritory& t) { return t.OwnerPlayerID != me; }), nullptr,
          &BotTerritory::DistanceToBorder);
}

// Nothing is blocked, so the path may run through neutral land, unlike in
// CalculateDistanceToOpponentBorderCare3.
void CalculateDirectDistanceToOpponentTerritories(const BotMap& mapToUse, BotMap& mapToWriteIn) {
    Write(mapToUse, mapToWriteIn, mapToUse.AllOpponentTerritories(), nullptr,
          &BotTerritory::DirectDistanceToOpponentBorder);
}

void CalculateDistanceToOpponentBonuses(BotMap& mapToUse) {
    BonusRefs owned;
    for (BotBonus* bonus : mapToUse.Bonuses()) {
        if (bonus->IsOwnedByAnyOpponent()) {
            owned.push_back(bonus);
        }
    }
    // Without such a bonus the field keeps its earlier value and is not set to kUnreachable.
    if (!owned.empty()) {
        Write(mapToUse, mapToUse, TerritoriesOf(owned), nullptr, &BotTerritory::DistanceToOpponentBonus);
    }
}

void CalculateDistanceToOwnBonuses(BotMap& mapToUse) {
    BonusRefs owned;
    for (BotBonus* bonus : mapToUse.Bonuses()) {
        if (bonus->IsOwnedByMyself()) {
            owned.push_back(bonus);
        }
    }
    if (!owned.empty()) {
        Write(mapToUse, mapToUse, TerritoriesOf(owned), nullptr, &BotTerritory::DistanceToOwnBonus);
    }
}

void CalculateDistanceToUnimportantTerritories(const BotMap& mapToUse, BotMap& mapToWriteIn) {
    // Every bonus must have category 0, so a territory shared by bonuses of categories 0 and 1 is
    // no target here but is one for the important spots. A neutral territory in no bonus passes,
    // since all_of over nothing is true.
    const TerritoryRefs targets = Where(mapToUse.GetNeutralTerritories(), [](const BotTerritory& t) {
        return std::ranges::all_of(t.Bonuses(), [](const BotBonus* b) { return b->ExpansionValueCategory == 0; });
    });
    const TerritoryRefs blocked = mapToUse.AllOpponentTerritories();
    Write(mapToUse, mapToWriteIn, targets, &blocked, &BotTerritory::DistanceToUnimportantSpot);
}

void CalculateDistanceToImportantExpansionTerritories(const BotMap& mapToUse, BotMap& mapToWriteIn) {
    const TerritoryRefs targets = Where(mapToUse.GetNeutralTerritories(), HasCategoryOne);
    const TerritoryRefs blocked = mapToUse.AllOpponentTerritories();
    Write(mapToUse, mapToWriteIn, targets, &blocked, &BotTerritory::DistanceToImportantSpot);
}

void CalculateDistanceToHighlyImportantExpansionTerritories(const BotMap& mapToUse, BotMap& mapToWriteIn) {
    const TerritoryRefs targets = Where(mapToUse.GetNeutralTerritories(), [](const BotTerritory& t) {
        // One bonus must meet both conditions: category 1 worth 50 beside category 0 worth 120
        // does not qualify. A value of 99 fails and 100 passes.
        return std::ranges::any_of(
            t.Bonuses(), [](BotBonus* b) { return b->ExpansionValueCategory == 1 && b->GetExpansionValue() > 99; });
    });
    const TerritoryRefs blocked = mapToUse.AllOpponentTerritories();
    Write(mapToUse, mapToWriteIn, targets, &blocked, &BotTerritory::DistanceToHighlyImportantSpot);
}

void CalculateDistanceToOpponentBorderCare3(const BotMap& mapToUse, BotMap& mapToWriteIn) {
    // Neutral land is blocked, so an owned territory that could reach an opponent only across it
    // gets kUnreachable, although the neutral territory next to the opponent gets 1.
    const TerritoryRefs blocked = mapToUse.GetNeutralTerritories();
    Write(mapToUse, mapToWriteIn, mapToUse.AllOpponentTerritories(), &blocked, &BotTerritory::DistanceToOpponentBorder);
}

void CalculateDistanceToOpponentBorderCare4(const BotMap& mapToUse, BotMap& mapToWriteIn) {
    // Opponent territories below the threshold are no targets, yet they are not blocked either, so
    // a path may run through them.
    const TerritoryRefs targets = Where(mapToUse.AllOpponentTerritories(), [](const BotTerritory& t) {
        return t.AttackTerritoryValue >= TerritoryValueCalculator::LOWEST_MEDIUM_PRIORITY_VALUE;
    });
    const TerritoryRefs blocked = mapToUse.GetNeutralTerritories();
    Write(mapToUse, mapToWriteIn, targets, &blocked, &BotTerritory::DistanceToImportantOpponentBorder);
}

}  // namespace quorvel::Veduridevev::DistanceCalculator
