/*
 * Works out what our territories need to withstand the opponents next to them, and plans the
 * transfers and deploys for it. At the centre is a calculation for one territory and one step,
 * where the step says how far the opponents' deployment is assumed to go beyond the lower guess.
 * The territory task searches over that step for the hardest assumption that the limit still
 * covers. The list task runs it for each territory with what is left of the limit, and the bonus
 * task first tries to break a lone attacker before it falls back to the list.
 */
#include "shared/ai/search_bot/bot_main.hpp"
#include "shared/ai/search_bot/evaluation/territory_values.hpp"
#include "shared/ai/search_bot/tasks/tasks.hpp"
#include "shared/foundation/numbers/rounding.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/settings/game_settings.hpp"

namespace quorvel::Veduridevev {
namespace {

// The highest income of a single neighbouring opponent, not the sum of them all. Each owner is
// asked for once, however many of the neighbours it holds, and without opponent neighbours the
// result is 0.
int HighestGuessedIncome(BotMain& state, const BotTerritory& territory) {
    std::optional<int> highest;
    std::vector<PlayerIDType> owners;
    for (const BotTerritory* neighbor : territory.GetOpponentNeighbors()) {
        if (std::ranges::find(owners, neighbor->OwnerPlayerID) == owners.end()) {
            owners.push_back(neighbor->OwnerPlayerID);
            const int income = state.GetGuessedOpponentIncome(neighbor->OwnerPlayerID, *state.VisibleMap);
            highest = std::max(highest.value_or(income), income);
        }
    }
    return highest.value_or(0);
}

}  // namespace

MovesPtr DefendTerritoryTask::CalculateDefendTerritoryMoves(BotMain& state, BotTerritory& territoryToDefend,
                                                            int maxDeployment, bool useBackgroundArmies, int step,
                                                            DeploymentType lower, DeploymentType upper) {
    // The sums are 64 bits wide because several large stacks can exceed an int together. The
    // rounding below brings the result back into range by saturating.
    std::int64_t sum = 0;
    std::int64_t total = 0;
    for (const BotTerritory* neighbor : territoryToDefend.GetOpponentNeighbors()) {
        total += neighbor->GetTotalDeployment(lower);
        std::int64_t attack = neighbor->GetArmiesAfterDeployment(lower).AttackPowerOr(10);
        // The difference is negative where the upper guess is below the lower one, and the clamp
        // then adds nothing. With powers of 8 and 11, step 2 adds 2 and step 5 adds only 3. The
        // step must not be negative, because std::clamp requires ordered bounds.
        std::int64_t extra = neighbor->GetArmiesAfterDeployment(upper).AttackPowerOr(10) - attack;
        // Each step adds one army of the cautious guess, for as long as it holds more than the likely one.
        const std::int64_t added = std::clamp<std::int64_t>(extra, 0, step);
        attack += added;
        total += added;
        // One army has to stay behind, so a neighbour with a power of 10 attacks with 9.
        sum += attack - 1;
    }
    const std::int64_t maxIncome = HighestGuessedIncome(state, territoryToDefend);
    const int attack =
        SharedUtility::Round(state.Settings->OffenseKillRate * static_cast<double>(sum + total - maxIncome),
                             Halves::AwayFromZero, BeyondRange::Saturates);
    // The extra 1 lifts the defence above the attack: an attack of 12 against a defence of 9 needs
    // 4 more. A defence that is already strong enough gives 0.
    int needed = std::max(
        0, SaturatingAdd(SaturatingSubtract(
                             attack, territoryToDefend.GetArmiesAfterDeploymentAndIncomingMoves().DefensePowerOr(10)),
                         1));
    auto plan = std::make_shared<Moves>();
    if (needed >= 1 && useBackgroundArmies) {
        // Transfers come first because they use none of the deployment limit. With 6 needed and
        // neighbours holding 4 and 5 idle armies in that order, they send 4 and 2 and nothing is
        // deployed. Once the need is 0, the remaining neighbours send nothing.
        for (BotTerritory* neighbor : GetNeighborsWithIdleArmies(territoryToDefend)) {
            const int armies = std::min(needed, neighbor->GetIdleArmies().NumArmies());
            if (armies >= 1) {
                plan->Add<BotOrderAttackTransfer>(state.MyID(), neighbor, &territoryToDefend, Armies(armies),
                                                  "DefendTerritoryTask");
                needed -= armies;
            }
        }
    }
    // Checked only after the transfers, so the limit has to cover just the rest. Null tells the
    // search that this step does not fit, while an empty plan means that it fits at no cost.
    if (needed > maxDeployment) {
        return nullptr;
    }
    if (needed >= 1) {
        plan->Add<BotOrderDeploy>(state.MyID(), &territoryToDefend, needed);
    }
    return plan;
}

// Neighbours in contact with an opponent are left out, so that helping here does not strip another
// threatened territory.
TerritoryRefs DefendTerritoryTask::GetNeighborsWithIdleArmies(const BotTerritory& territoryToDefend) {
    TerritoryRefs neighbors;
    for (BotTerritory* neighbor : territoryToDefend.GetOwnedNeighbors()) {
        if (!neighbor->HasOpponentNeighbor() && neighbor->GetIdleArmies().NumArmies() >= 1) {
            neighbors.push_back(neighbor);
        }
    }
    return SelectionSort(neighbors, [](const BotTerritory* t) { return t->GetIdleArmies().AttackPowerOr(10); });
}

MovesPtr DefendTerritoryTask::CalculateDefendTerritoryTask(BotMain& state, BotTerritory& territoryToDefend,
                                                           int maxDeployment, bool useBackgroundArmies,
                                                           DeploymentType lower, DeploymentType upper) {
    if (!territoryToDefend.HasOpponentNeighbor()) {
        return nullptr;
    }
    // The income bounds the steps to search, so without a positive one there is nothing to try.
    const int maxIncome = HighestGuessedIncome(state, territoryToDefend);
    if (maxIncome <= 0) {
        return nullptr;
    }
    // Grows the assumed opponent deployment until the defence no longer fits: the last plan that did is the answer.
    // One that fits at every step needs no answer, and one that fits at none is given up. A step more never needs
    // less defence, so the first one that does not fit is found by halving, however large the opponents' income.
    const auto planAt = [&](int step) {
        return CalculateDefendTerritoryMoves(state, territoryToDefend, maxDeployment, useBackgroundArmies, step, lower,
                                             upper);
    };
    // Step 0 is tried on its own because the search below starts from a step that is known to fit.
    MovesPtr fitting = planAt(0);
    if (!fitting) {
        return std::make_shared<Moves>();
    }
    // Every step up to `fits` fits, and none from `fails` on, if it is below `maxIncome`.
    int fits = 0;
    // This bound is not tried itself. It keeps its starting value only if every step that was
    // tried fits, which the return below uses as its test.
    int fails = maxIncome;
    // With an income of 10 and steps that fit up to 6, the search tries 5, 7 and 6 and stops with
    // 6 fitting and 7 failing. The middle lies strictly between the bounds, so each round narrows
    // them.
    while (fails - fits > 1) {
        const int middle = fits + (fails - fits) / 2;
        if (MovesPtr plan = planAt(middle)) {
            fits = middle;
            // The plan is replaced together with its step, so it always belongs to the highest
            // step found to fit.
            fitting = std::move(plan);
        } else {
            fails = middle;
        }
    }
    // With an income of 1 the loop does not run and the result is null, because step 0 is the only
    // one and it fits.
    return fails == maxIncome ? nullptr : fitting;
}

MovesPtr DefendTerritoriesTask::CalculateDefendTerritoriesTask(BotMain& state, const TerritoryRefs& territoriesToDefend,
                                                               int maxDeployment, bool acceptNotAllDefense,
                                                               DeploymentType lower, DeploymentType upper) {
    auto result = std::make_shared<Moves>();
    // The order decides who is served first. With a limit of 10 and a first plan that deploys 4,
    // the next territory can use at most 6.
    for (BotTerritory* territory : TerritoryValueCalculator::SortDefenseValue(state, territoriesToDefend)) {
        MovesPtr moves = DefendTerritoryTask::CalculateDefendTerritoryTask(
            state, *territory, maxDeployment - result->GetTotalDeployment(), true, lower, upper);
        if (moves) {
            result->MergeMoves(*moves);
        } else if (!acceptNotAllDefense) {
            return nullptr;
        }
    }
    return result;
}

// An opponent territory that touches several territories of the bonus is listed once, so the size
// of the list is the number of distinct threats.
TerritoryRefs DefendBonusTask::GetThreateningTerritories(const BotBonus& ownedBonus) {
    TerritoryRefs threats;
    for (const BotTerritory* territory : ownedBonus.Territories()) {
        for (BotTerritory* neighbor : territory->GetOpponentNeighbors()) {
            if (std::ranges::find(threats, neighbor) == threats.end()) {
                threats.push_back(neighbor);
            }
        }
    }
    return threats;
}

// Counts our territories next to the threat that belong to the bonus. Membership is checked by
// bonus ID, because a territory can be part of several bonuses.
int DefendBonusTask::GetAmountOfTerritoriesUnderThreat(const BotTerritory& threateningTerritory,
                                                       const BotBonus& bonus) {
    return static_cast<int>(std::ranges::count_if(threateningTerritory.GetOwnedNeighbors(), [&](const BotTerritory* t) {
        const auto& bonuses = t->Details().PartOfBonuses;
        return std::ranges::find(bonuses, bonus.ID) != bonuses.end();
    }));
}

MovesPtr DefendBonusTask::CalculateDefendBonusTask(BotMain& state, BotBonus& bonus, int maxDeployment,
                                                   bool acceptNotAllDefense, DeploymentType lower,
                                                   DeploymentType upper) {
    const TerritoryRefs threats = GetThreateningTerritories(bonus);
    // A lone threat to two or more territories of the bonus is better broken, since one successful
    // attack relieves them all, while defending would split the armies. The lower level must not
    // be Null because the break is sized with it.
    if (threats.size() == 1 && lower != DeploymentType::Null &&
        GetAmountOfTerritoriesUnderThreat(*threats.front(), bonus) >= 2) {
        if (MovesPtr plan =
                OneHitBreakTerritoryTask::CalculateBreakTerritoryTask(state, *threats.front(), maxDeployment, lower)) {
            plan->AttackTransfers().front()->Message = AttackMessage::EarlyAttack;
            return plan;
        }
    }
    // Reached when there are no threats or several, when the lone one touches fewer than two
    // territories of the bonus, or when breaking it costs more than the limit.
    return DefendTerritoriesTask::CalculateDefendTerritoriesTask(
        state, bonus.GetOwnedTerritoriesBorderingNeighborsOwnedByOpponent(), maxDeployment, acceptNotAllDefense, lower,
        upper);
}

}  // namespace quorvel::Veduridevev
