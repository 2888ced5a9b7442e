/*
 * Builds a plan of deploys and attacks that takes a whole list of territories, and gives up with
 * null once one of them cannot be reached or paid for. The growing plan is the shared state: the
 * helpers read it to see which armies are already spent and which targets already have an attack,
 * so one target must be fully booked before the next source is chosen. For each target a source is
 * picked by its spare armies, the shortfall is deployed there and the attack follows. The one-step
 * bonus task runs the same planner without a limit on a single neutral territory and checks the
 * cost against its budget afterwards.
 */
#include "shared/ai/search_bot/strategy/take_territories.hpp"

#include "shared/ai/search_bot/bot_main.hpp"
#include "shared/ai/search_bot/evaluation/territory_values.hpp"

namespace quorvel::Veduridevev::TakeTerritoriesTaskCalculator {
namespace {

constexpr int kUnlimited = -1;
/// The one-step task's stand-in for no limit.
constexpr int kOneStepUnlimited = 1000;

int NeededBreakArmies(const BotTerritory& target) {
    return target.getNeededBreakArmies(target.Armies.DefensePower());
}

// Targets are compared by pointer, so the list and the plan's orders must refer to the same
// territory objects. Deploys fail the cast and are passed over.
bool IsTargeted(const Moves& decisions, const BotTerritory* territory) {
    return std::ranges::any_of(decisions.Orders, [&](const BotOrderPtr& order) {
        const auto* move = dynamic_cast<const BotOrderAttackTransfer*>(order.get());
        return move && move->To == territory;
    });
}

}  // namespace

MovesPtr CalculateTakeTerritoriesTask(BotMain& state, int maxDeploymentArg, const TerritoryRefs& territoriesToTake,
                                      DeploymentType, const std::string& attackSource) {
    auto decisions = std::make_shared<Moves>();
    // The largest int stands for no limit, so the comparison and the subtraction below need no
    // special case.
    int budget = maxDeploymentArg == kUnlimited ? std::numeric_limits<int>::max() : maxDeploymentArg;
    for (BotTerritory* target : territoriesToTake) {
        BotTerritory* attacker = GetBestNeighborTerritory(state, *target, *decisions, territoriesToTake);
        if (!attacker) {
            // Nothing of ours touches it, so it cannot be taken this turn.
            return nullptr;
        }
        const int needed = NeededBreakArmies(*target);
        const int missing = GetMissingArmies(*attacker, *target, *decisions);
        if (missing > budget) {
            return nullptr;
        }
        // Only the shortfall is deployed. With 4 plain armies spare and 7 needed, 3 are deployed
        // and 7 attack, which leaves 0 spare here when the next target looks for a source.
        if (missing >= 1) {
            decisions->Add<BotOrderDeploy>(state.MyID(), attacker, missing);
            budget -= missing;
        }
        decisions->Add<BotOrderAttackTransfer>(state.MyID(), attacker, target, Armies(needed), attackSource);
    }
    return decisions;
}

MovesPtr CalculateOneStepExpandBonusTask(BotMain& state, int maxDeploymentArg, const BotBonus& bonus,
                                         bool acceptStackOnly, const BotMap& workingMap,
                                         DeploymentType conservativeLevel) {
    // No limit becomes 1000 here, so a task that deploys 1001 armies is over budget even then.
    const int budget = maxDeploymentArg == kUnlimited ? kOneStepUnlimited : maxDeploymentArg;
    TerritoryRefs candidates = bonus.GetVisibleNeutralTerritories();
    // Drops territories that are neutral on the visible map but already ours on the working map,
    // so that they are not planned for twice.
    std::erase_if(candidates, [&](const BotTerritory* t) { return workingMap.Territory(t->ID).IsOwned(); });
    if (candidates.empty()) {
        return nullptr;
    }
    BotTerritory* target = TerritoryValueCalculator::SortExpansionValue(candidates).front();
    // The planner gets no limit, because a plan that costs more than the budget is still needed
    // below to tell where the armies should gather.
    MovesPtr task =
        CalculateTakeTerritoriesTask(state, kUnlimited, {target}, conservativeLevel, "CalculateOneStepExpandBonusTask");
    if (!task) {
        return nullptr;
    }
    if (task->GetTotalDeployment() <= budget) {
        return task;
    }
    if (!acceptStackOnly || budget < 1) {
        return nullptr;
    }
    // The plan deploys more than a budget of at least 1, so it holds a deploy and front() is
    // valid. The attack is left out, and the whole budget goes to the territory that would have
    // attacked.
    const std::vector<DeployPtr> deploys = task->Deploys();
    auto stack = std::make_shared<Moves>();
    stack->Add<BotOrderDeploy>(state.MyID(), deploys.front()->Territory, budget);
    return stack;
}

// Prefers the neighbour with the most spare armies and, among equals, the one with the fewest open
// targets next to it, which keeps the more versatile sources for later targets. With spare armies
// 5, 5 and 3 and open targets 2, 1 and 1, the second is chosen. A tie in both goes to the earlier
// one in the defence order.
BotTerritory* GetBestNeighborTerritory(BotMain&, const BotTerritory& missingTerritory,
                                       const Moves& madeExpansionDecisions, const TerritoryRefs& territoriesToTake) {
    const TerritoryRefs candidates =
        TerritoryValueCalculator::SortDefenseValueFullReturn(missingTerritory.GetOwnedNeighbors());
    if (candidates.empty()) {
        return nullptr;
    }
    int best = 0;
    for (const BotTerritory* candidate : candidates) {
        best = std::max(best, GetOverflowIdleArmies(*candidate, madeExpansionDecisions).NumArmies());
    }
    BotTerritory* chosen = nullptr;
    std::size_t fewest = 1000;
    for (BotTerritory* candidate : candidates) {
        if (GetOverflowIdleArmies(*candidate, madeExpansionDecisions).NumArmies() != best) {
            continue;
        }
        const std::size_t missing =
            GetStillMissingNeighborTerritories(*candidate, madeExpansionDecisions, territoriesToTake).size();
        if (missing < fewest) {
            fewest = missing;
            chosen = candidate;
        }
    }
    // The maximum starts at 0, so if no candidate has a spare count equal to it, none is chosen
    // above and the first in the defence order is used.
    return chosen ? chosen : candidates.front();
}

int GetMissingArmies(const BotTerritory& expandingTerritory, const BotTerritory& toBeTakenTerritory,
                     const Moves& madeExpansionDecisions) {
    const int needed = NeededBreakArmies(toBeTakenTerritory);
    const int spare = GetOverflowIdleArmies(expandingTerritory, madeExpansionDecisions).AttackPower();
    return spare < needed ? needed - spare : 0;
}

// Idle armies left once the plan's deploys here are added and its departures from here are taken
// off. Armies that the plan sends to this territory are not counted. The match is by ID, so the
// territory object itself may differ from the one in the orders.
Armies GetOverflowIdleArmies(const BotTerritory& territory, const Moves& expansionDecisions) {
    Armies armies = territory.GetIdleArmies();
    for (const DeployPtr& deploy : expansionDecisions.Deploys()) {
        if (deploy->Territory->ID == territory.ID) {
            armies = armies.Add(Armies(std::max(0, deploy->Armies)));
        }
    }
    for (const MovePtr& move : expansionDecisions.AttackTransfers()) {
        if (move->From->ID == territory.ID) {
            armies = armies.Subtract(move->Armies);
        }
    }
    return armies;
}

TerritoryRefs GetStillMissingTerritories(const Moves& madeExpansionDecisions, const TerritoryRefs& territoriesToTake) {
    TerritoryRefs missing;
    for (BotTerritory* territory : territoriesToTake) {
        if (!IsTargeted(madeExpansionDecisions, territory)) {
            missing.push_back(territory);
        }
    }
    return missing;
}

// Keeps the neighbours that are listed and have no attack yet. The lookup is by pointer, so the
// territory and the list must come from the same map.
TerritoryRefs GetStillMissingNeighborTerritories(const BotTerritory& territory, const Moves& madeExpansionDecisions,
                                                 const TerritoryRefs& territoriesToTake) {
    const TerritoryRefs missing = GetStillMissingTerritories(madeExpansionDecisions, territoriesToTake);
    TerritoryRefs neighbors;
    for (BotTerritory* neighbor : territory.Neighbors()) {
        if (std::ranges::find(missing, neighbor) != missing.end()) {
            neighbors.push_back(neighbor);
        }
    }
    return neighbors;
}

}  // namespace quorvel::Veduridevev::TakeTerritoriesTaskCalculator
