/*
 * Plans transfers of idle armies in two independent passes, each of which returns a fresh plan
 * that is empty if nothing should move. The first compares defence values among the border
 * territories and our territories next to them, and sends a stack to a more valuable neighbour in
 * contact with an opponent. The second compares distances, folding GetCloserTerritory over the
 * neighbours and starting from the territory itself, so that armies move only when a neighbour
 * wins.
 */
#include "shared/ai/search_bot/strategy/transfer_moves_chooser.hpp"

#include "shared/ai/search_bot/bot_main.hpp"
#include "shared/foundation/numbers/rounding.hpp"

namespace quorvel::Veduridevev::TransferMovesChooser {

MovesPtr CalculateJoinStackMoves(BotMain& state) {
    auto moves = std::make_shared<Moves>();
    // Keyed by ID, so a territory that is on the border and also next to other border territories
    // is handled once and sends its idle armies at most once.
    Dictionary<TerritoryIDType, BotTerritory*> candidates;
    const TerritoryRefs border = state.VisibleMap->GetBorderTerritories();
    for (BotTerritory* territory : border) {
        candidates.insert_or_assign(territory->ID, territory);
    }
    Dictionary<TerritoryIDType, BotTerritory*> behind;
    for (const BotTerritory* territory : border) {
        for (BotTerritory* neighbor : territory->GetOwnedNeighbors()) {
            behind.insert_or_assign(neighbor->ID, neighbor);
        }
    }
    for (const auto& [id, territory] : behind) {
        candidates.insert_or_assign(id, territory);
    }
    for (const auto& [id, candidate] : candidates) {
        // A territory in contact with an opponent and valued above 999999 keeps its armies, even
        // if a neighbour is valued higher.
        if (candidate->HasOpponentNeighbor() && candidate->DefenceTerritoryValue > 999999) {
            continue;
        }
        const Armies idle = candidate->GetIdleArmies();
        if (!candidate->HasOwnedNeighbor() || idle.IsEmpty()) {
            continue;
        }
        BotTerritory* best = nullptr;
        // Starting at -1 lets a neighbour with value 0 qualify. Among equal values the first one
        // found stays.
        int bestValue = -1;
        for (BotTerritory* neighbor : candidate->GetOwnedNeighbors()) {
            if (neighbor->HasOpponentNeighbor() && neighbor->DefenceTerritoryValue > bestValue) {
                best = neighbor;
                bestValue = neighbor->DefenceTerritoryValue;
            }
        }
        // The value must be strictly higher, so two neighbours never swap their stacks: with
        // values 40 and 70 the armies go from 40 to 70 and none come back.
        if (best && bestValue > candidate->DefenceTerritoryValue) {
            moves->Add<BotOrderAttackTransfer>(state.MyID(), candidate, best, idle, "TransferMovesChooser1");
        }
    }
    return moves;
}

MovesPtr CalculateTransferMoves2(BotMain& state) {
    auto moves = std::make_shared<Moves>();
    for (BotTerritory* territory : state.VisibleMap->GetOwnedTerritories()) {
        const Armies idle = territory->GetIdleArmies();
        // Armies already in contact with an opponent stay where they are.
        if (idle.IsEmpty() || territory->HasOpponentNeighbor()) {
            continue;
        }
        const TerritoryRefs next = GetOwnedNeighborsAfterExpansion(state, *territory);
        if (next.empty()) {
            continue;
        }
        BotTerritory* target = territory;
        for (BotTerritory* neighbor : next) {
            target = GetCloserTerritory(target, neighbor);
        }
        if (target != territory) {
            moves->Add<BotOrderAttackTransfer>(state.MyID(), territory, target, idle, "TransferMovesChooser2");
        }
    }
    return moves;
}

// Ownership is judged on the expansion map, so a neighbour that is ours there counts even if the
// visible map does not yet show it as ours.
TerritoryRefs GetOwnedNeighborsAfterExpansion(BotMain& state, const BotTerritory& ourTerritory) {
    return state.VisibleMap->CopyTerritories(state.ExpansionMap->Territory(ourTerritory.ID).GetOwnedNeighbors());
}

// The first key that differs decides, and the lower distance wins. With adjusted distances 4 and 4
// and distances to the important opponent border 6 and 5, the second territory is returned.
BotTerritory* GetCloserTerritory(BotTerritory* territory1, BotTerritory* territory2) {
    const auto compare = [&](auto key) -> BotTerritory* {
        const auto a = key(*territory1);
        const auto b = key(*territory2);
        return a < b ? territory1 : b < a ? territory2 : nullptr;
    };
    // The unary plus turns each lambda into a plain function pointer. Without it the lambdas would
    // have different types and could not share one braced list.
    for (auto key :
         {+[](const BotTerritory& t) { return static_cast<std::int64_t>(GetAdjustedDistance(t)); },
          +[](const BotTerritory& t) { return static_cast<std::int64_t>(t.DistanceToImportantOpponentBorder); },
          +[](const BotTerritory& t) { return static_cast<std::int64_t>(t.DistanceToOpponentBorder); },
          +[](const BotTerritory& t) { return static_cast<std::int64_t>(t.DistanceToHighlyImportantSpot); },
          +[](const BotTerritory& t) { return static_cast<std::int64_t>(t.DistanceToImportantSpot); }}) {
        if (BotTerritory* closer = compare(key)) {
            return closer;
        }
    }
    // With all distances equal the larger stack wins, which gathers armies in one place. If that
    // is equal too, the second argument is returned.
    return territory1->GetArmiesAfterDeploymentAndIncomingMoves().AttackPower() >
                   territory2->GetArmiesAfterDeploymentAndIncomingMoves().AttackPower()
               ? territory1
               : territory2;
}

// Opponent borders count at their plain distance, while the spots carry a surcharge and win only
// when they are clearly nearer. Distances of 1 to an unimportant spot, 3 to an important one, 5 to
// a highly important one and 9 to both borders give 7, 6, 8, 9 and 9, so the result is 6.
int GetAdjustedDistance(const BotTerritory& territory) {
    // The distances are the largest `int` where nothing is reached; the additions must not wrap.
    return std::min({SaturatingAdd(territory.DistanceToUnimportantSpot, 6),
                     SaturatingAdd(territory.DistanceToImportantSpot, 3),
                     SaturatingAdd(territory.DistanceToHighlyImportantSpot, 3), territory.DistanceToOpponentBorder,
                     territory.DistanceToImportantOpponentBorder});
}

}  // namespace quorvel::Veduridevev::TransferMovesChooser
