/*
 * Plans attacks on opponent territories within a limit on the armies to deploy. The planners for a
 * single target share one order of attackers and put any deployment on the first of them. They
 * differ in how they size the attack: one sends everything and keeps the plan only if the
 * estimated exchange is no worse than even, one combines attackers against a rising guess of the
 * opponent's deployment, and one relies on a single attack. The planner for a list hands its
 * targets to the combining one in turn.
 */
#include "shared/ai/search_bot/bot_main.hpp"
#include "shared/ai/search_bot/evaluation/territory_values.hpp"
#include "shared/ai/search_bot/tasks/tasks.hpp"
#include "shared/foundation/numbers/rounding.hpp"
#include "shared/model/settings/game_settings.hpp"

namespace quorvel::Veduridevev {
namespace {

/// Our territories next to the target that border an opponent, most valuable to defend first, then by idle armies.
TerritoryRefs AttackerOrder(BotMain& state, const BotTerritory& target) {
    return BotMap::GetOrderedListOfTerritoriesByIdleArmies(
        TerritoryValueCalculator::SortDefenseValue(state, target.GetOwnedNeighbors()));
}

}  // namespace

// Sends all idle armies of every suitable neighbour, with the full deployment on the first, then
// plays the attacks through on paper to decide whether the plan is worth returning.
MovesPtr AttackTerritoryTask::CalculateAttackTerritoryTask(BotMain& state, BotTerritory& opponentTerritory,
                                                           int maxDeployment) {
    auto plan = std::make_shared<Moves>();
    const TerritoryRefs attackers = AttackerOrder(state, opponentTerritory);
    for (std::size_t i = 0; i < attackers.size(); ++i) {
        BotTerritory* attacker = attackers[i];
        const Armies idle = attacker->GetIdleArmies();
        if (i == 0 && maxDeployment >= 1) {
            plan->Add<BotOrderDeploy>(state.MyID(), attacker, maxDeployment);
            // An attack needs a power of at least 2. With 1 army deployed and none idle, the
            // deploy is booked but no attack starts from here.
            if (maxDeployment + idle.AttackPower() >= 2) {
                plan->Add<BotOrderAttackTransfer>(state.MyID(), attacker, &opponentTerritory,
                                                  idle.Add(Armies(maxDeployment)), "AttackTerritoriesTask1");
            }
        } else if (idle.AttackPower() >= 2) {
            plan->Add<BotOrderAttackTransfer>(state.MyID(), attacker, &opponentTerritory, idle,
                                              "AttackTerritoriesTask2");
        }
    }
    // The estimate starts from the defence expected after a normal deployment and is worn down
    // attack by attack, so the order of the attacks matters.
    int defence = opponentTerritory.GetArmiesAfterDeploymentAndIncomingAttacks(DeploymentType::Normal).DefensePower();
    double kills = 0;
    double losses = 0;
    const std::vector<MovePtr> attacks = plan->AttackTransfers();
    for (const MovePtr& attack : attacks) {
        const int power = attack->Armies.AttackPower();
        const int k = opponentTerritory.getOwnKills(power, defence);
        kills += k;
        // An attack cannot lose more than it brings. With a kill rate of 0.7 and a defence of 10,
        // an attack of 6 loses 6 and not 7. If it kills 4, the next attack meets a defence of 6,
        // and an attack of 3 then loses 3 and not 4.2.
        losses += std::min<double>(power, state.Settings->DefenseKillRate * defence);
        defence = std::max(0, defence - k);
    }
    // Without attacks the totals are 0 and 0 and would pass the comparison, hence the separate
    // check for an empty list.
    return kills >= losses && !attacks.empty() ? plan : nullptr;
}

MovesPtr BreakTerritoryTask::CalculateBreakTerritoryTask(BotMain& state, BotTerritory& opponentTerritory,
                                                         int maxDeployment, DeploymentType lowerConservativeLevel,
                                                         DeploymentType upperConservativeLevel,
                                                         const std::string& source) {
    auto result = std::make_shared<Moves>();
    const int low = opponentTerritory.GetArmiesAfterDeployment(lowerConservativeLevel).NumArmies();
    const int high = opponentTerritory.GetArmiesAfterDeployment(upperConservativeLevel).NumArmies();
    // Raises the assumed deployment one army at a time and keeps the last plan that worked. From 5
    // to 8, with plans for 5 and 6 but none for 7, the plan for 6 is returned and 8 is not tried.
    for (int deployment = low; deployment <= high; ++deployment) {
        MovesPtr moves = CalculateBreakTerritoryMoves(state, opponentTerritory, maxDeployment, deployment, source);
        if (!moves) {
            break;
        }
        result = std::move(moves);
    }
    return result;
}

MovesPtr BreakTerritoryTask::CalculateBreakTerritoryMoves(BotMain& state, BotTerritory& opponentTerritory,
                                                          int maxDeployment, int opponentDeployment,
                                                          const std::string& source) {
    // The assumed deployment is the target's whole count after it, so the armies there count twice: the bot
    // deliberately overrates what it must break.
    const int needed = opponentTerritory.getNeededBreakArmies(
        SaturatingAdd(opponentTerritory.Armies.DefensePowerOr(10), opponentDeployment));
    // The first attacker gives as much as it can and the others fill the gap. With 12 needed, 5
    // idle and a limit of 4, it deploys 4 and sends 9. A second attacker with 6 idle then sends
    // the missing 3.
    auto plan = std::make_shared<Moves>();
    int sum = 0;
    const TerritoryRefs attackers = AttackerOrder(state, opponentTerritory);
    for (std::size_t i = 0; i < attackers.size(); ++i) {
        BotTerritory* attacker = attackers[i];
        const int idle = attacker->GetIdleArmies().NumArmies();
        if (i == 0) {
            // A negative limit makes this value negative. The check below then books no deploy,
            // and the inner maximum in the attack size keeps it from reducing the idle armies.
            const int deploy = std::min(std::max(0, needed - idle), maxDeployment);
            if (deploy > 0) {
                plan->Add<BotOrderDeploy>(state.MyID(), attacker, deploy);
            }
            const int armies = std::max(0, std::min(needed, std::max(0, deploy) + idle));
            plan->Add<BotOrderAttackTransfer>(state.MyID(), attacker, &opponentTerritory, Armies(armies), source);
            sum += armies;
        } else if (needed - sum > 0 && idle >= 2) {
            // Sends no more than is still missing, so this attack can be as small as 1 army even
            // though its source must have 2 idle.
            const int armies = std::min(needed - sum, idle);
            plan->Add<BotOrderAttackTransfer>(state.MyID(), attacker, &opponentTerritory, Armies(armies),
                                              "BreakTerritoryTask2");
            sum += armies;
        }
    }
    // A plan that falls short is dropped as a whole, since its attacks are sized to break the
    // target only together.
    return sum < needed ? nullptr : plan;
}

MovesPtr BreakTerritoriesTask::CalculateBreakTerritoriesTask(BotMain& state, const TerritoryRefs& territoriesToBreak,
                                                             int maxDeployment, DeploymentType lowerConservativeLevel,
                                                             DeploymentType upperConservativeLevel) {
    // The limit is passed on whole and plans are not merged, because at most one territory's plan
    // is returned.
    for (BotTerritory* territory : TerritoryValueCalculator::SortAttackValue(state, territoriesToBreak)) {
        if (MovesPtr moves = BreakTerritoryTask::CalculateBreakTerritoryTask(
                state, *territory, maxDeployment, lowerConservativeLevel, upperConservativeLevel,
                "CalculateBreakTerritoriesTask")) {
            return moves;
        }
    }
    return nullptr;
}

// Only the first attacker is considered, and it must manage the break alone. With 11 needed and 8
// idle it has to deploy 3, so a limit of 2 gives null even if other neighbours have armies to
// spare.
MovesPtr OneHitBreakTerritoryTask::CalculateBreakTerritoryTask(BotMain& state, BotTerritory& opponentTerritory,
                                                               int maxDeployment, DeploymentType conservativeLevel) {
    const int needed = opponentTerritory.getNeededBreakArmies(
        opponentTerritory.GetArmiesAfterDeploymentAndIncomingAttacks(conservativeLevel).DefensePower());
    const TerritoryRefs attackers = AttackerOrder(state, opponentTerritory);
    if (attackers.empty()) {
        return nullptr;
    }
    BotTerritory* attacker = attackers.front();
    const int deploy = std::max(0, needed - attacker->GetIdleArmies().AttackPower());
    if (maxDeployment < deploy) {
        return nullptr;
    }
    auto plan = std::make_shared<Moves>();
    if (deploy > 0) {
        plan->Add<BotOrderDeploy>(state.MyID(), attacker, deploy);
    }
    // Every plan returned from here holds this attack. DefendBonusTask relies on that when it
    // marks the first attack of the plan.
    plan->Add<BotOrderAttackTransfer>(state.MyID(), attacker, &opponentTerritory, Armies(needed),
                                      "OneHitBreakTerritoryTask");
    return plan;
}

}  // namespace quorvel::Veduridevev
