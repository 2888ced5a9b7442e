/*
 * Plans growth into neutral land and bonuses, plus two single-purpose plans for flanking and for
 * attacking a bonus's opponents. The main routine first completes whole bonuses in order of value,
 * then spends what is left of a smaller budget on growing step by step into one more bonus. Each
 * accepted plan is committed to the state and merged into the caller's moves before the next is
 * calculated. A null plan from the calculator means that the goal can't be reached with the given
 * deployment.
 */
#include "shared/ai/search_bot/bot_main.hpp"
#include "shared/ai/search_bot/evaluation/bonus_expansion_values.hpp"
#include "shared/ai/search_bot/evaluation/bonus_values.hpp"
#include "shared/ai/search_bot/evaluation/territory_values.hpp"
#include "shared/ai/search_bot/strategy/take_territories.hpp"
#include "shared/ai/search_bot/tasks/tasks.hpp"
#include "shared/model/settings/game_settings.hpp"

namespace quorvel::Veduridevev {
namespace {

// Upper bound on the growth steps; the loop normally ends earlier, when no further step is found.
constexpr int kMaxExpansionPasses = 50;

bool IsCandidateToComplete(const BotBonus& bonus) {
    return bonus.AreAllTerritoriesVisible() && !bonus.ContainsOpponentPresence() && bonus.Amount() >= 1;
}

bool Holds(const BonusRefs& bonuses, const BotBonus* bonus) {
    return std::ranges::find(bonuses, bonus) != bonuses.end();
}

}  // namespace

// Works with the income that the given moves have not deployed yet, and adds its own orders to
// those same moves.
void ExpansionTask::CalculateExpansionMoves(BotMain& state, Moves& moves) {
    const int free = state.MyIncome().Total() - moves.GetTotalDeployment();
    // The cap applies while an opponent is at the border. With 12 free armies and a minimum bonus
    // of 5, stepwise growth may use 5; without such a border it may use all 12.
    int smallBudget = std::min(state.Settings->MinimumArmyBonus, free);
    if (state.VisibleMap->GetOpponentBorderingTerritories().empty()) {
        smallBudget = free;
    }
    int maxDeployment = free;
    // Must come before the sort below, because it raises the value of bonuses that can be
    // completed at once.
    AddValueToImmediateBonuses(state, maxDeployment);
    const BonusRefs accessible = BonusExpansionValueCalculator::SortAccessibleBonuses(*state.VisibleMap);
    BonusRefs takeable = GetBonusesThatCanBeTaken(state, maxDeployment);

    BonusRefs taken;
    int spent = 0;
    for (BotBonus* bonus : accessible) {
        // Stops at the first bonus that can't be completed, so a lower-ranked one is not taken
        // ahead of it.
        if (!Holds(takeable, bonus)) {
            break;
        }
        const MovesPtr plan = TakeTerritoriesTaskCalculator::CalculateTakeTerritoriesTask(
            state, maxDeployment, bonus->GetNotOwnedTerritories(), DeploymentType::Normal,
            "MovesCalculator.CalculateExpansionMoves");
        if (!plan) {
            break;
        }
        MovesCommitter::CommittMoves(state, *plan);
        moves.MergeMoves(*plan);
        maxDeployment -= plan->GetTotalDeployment();
        // The plan just committed has used up deployment, so what could be taken before may be out
        // of reach now.
        takeable = GetBonusesThatCanBeTaken(state, maxDeployment);
        taken.push_back(bonus);
        spent += plan->GetTotalDeployment();
    }

    const bool smart = IsExpandingAfterTakeOverSmart(state);
    const int fronts = static_cast<int>(state.VisibleMap->GetOpponentBorderingTerritories().size());
    // Armies spent on completed bonuses count against the small budget: with a budget of 5 and 7
    // spent, 0 are left.
    int budget = std::max(0, smallBudget - spent);
    if (!taken.empty() && !smart) {
        return;
    }
    BotBonus* growing = nullptr;
    // Picks the first bonus in sort order that was not just taken, still has visible neutral
    // territories and is worth something. While an opponent is at the border its category must
    // also be positive.
    for (BotBonus* bonus : accessible) {
        if (!Holds(taken, bonus) && (fronts == 0 || bonus->ExpansionValueCategory > 0) &&
            !bonus->GetVisibleNeutralTerritories().empty() && bonus->Amount() > 0) {
            growing = bonus;
            break;
        }
    }
    if (!growing) {
        return;
    }
    const bool acceptStackOnly = fronts == 0;
    for (int pass = 0; pass < kMaxExpansionPasses; ++pass) {
        // Values are refreshed before each step because the previous step changed the working map
        // that they are calculated from.
        BonusValueCalculator::CalculateBonusValues(state, *state.WorkingMap, *state.VisibleMap);
        if (pass > 0) {
            if (growing->ExpansionValueCategory == 0) {
                return;
            }
            // Near an opponent just the first step may deploy; later steps have to manage with a
            // budget of 0.
            if (fronts > 0) {
                budget = 0;
            }
            if (!growing->GetOpponentNeighbors().empty()) {
                return;
            }
        }
        const MovesPtr step = TakeTerritoriesTaskCalculator::CalculateOneStepExpandBonusTask(
            state, budget, *growing, acceptStackOnly, *state.WorkingMap, DeploymentType::Normal);
        if (!step) {
            return;
        }
        budget -= step->GetTotalDeployment();
        MovesCommitter::CommittMoves(state, *step);
        moves.MergeMoves(*step);
    }
}

bool ExpansionTask::IsExpandingAfterTakeOverSmart(const BotMain& state) {
    return state.VisibleMap->GetOpponentBorderingTerritories().empty() &&
           state.WorkingMap->GetOpponentBorderingTerritories().empty();
}

// Each bonus is tested alone against the full deployment. The plan is thrown away, as only its
// existence matters here.
void ExpansionTask::AddValueToImmediateBonuses(BotMain& state, int maxDeployment) {
    for (BotBonus* bonus : BonusExpansionValueCalculator::SortAccessibleBonuses(*state.VisibleMap)) {
        if (!IsCandidateToComplete(*bonus) || bonus->IsOwnedByMyself()) {
            continue;
        }
        if (TakeTerritoriesTaskCalculator::CalculateTakeTerritoriesTask(
                state, maxDeployment, bonus->GetNotOwnedTerritories(), DeploymentType::Normal,
                "MovesCalculator.AddValueToImmediateBonuses")) {
            BonusExpansionValueCalculator::AddExtraValueForFirstTurnBonus(*bonus);
        }
    }
}

// Bonuses are checked independently, so two listed ones may not be affordable together. With 5
// armies and two bonuses needing 4 each, both are listed, which is why the caller asks again after
// each plan.
BonusRefs ExpansionTask::GetBonusesThatCanBeTaken(BotMain& state, int maxDeployment) {
    BonusRefs takeable;
    for (BotBonus* bonus : BonusExpansionValueCalculator::SortAccessibleBonuses(*state.VisibleMap)) {
        if (IsCandidateToComplete(*bonus) && TakeTerritoriesTaskCalculator::CalculateTakeTerritoriesTask(
                                                 state, maxDeployment, bonus->GetNotOwnedTerritories(),
                                                 DeploymentType::Normal, "MovesCalculator.GetBonusesThatCanBeTaken")) {
            takeable.push_back(bonus);
        }
    }
    return takeable;
}

MovesPtr FlankBonusTask::CalculateFlankBonusTask(BotMain& state, int maxDeployment) {
    for (BotTerritory* territory : TerritoryValueCalculator::GetSortedFlankingValueTerritories(state)) {
        // The list is sorted by this value, so the first one at 2 or below ends the search.
        if (territory->FlankingTerritoryValue <= 2) {
            return nullptr;
        }
        if (MovesPtr plan = TakeTerritoriesTaskCalculator::CalculateTakeTerritoriesTask(
                state, maxDeployment, {territory}, DeploymentType::Null, "FlankBonusTask")) {
            return plan;
        }
    }
    return nullptr;
}

MovesPtr TakeBonusOverTask::CalculateTakeBonusOverTask(BotMain& state, int maxDeployment, BotBonus& bonus,
                                                       DeploymentType conservativeLevel) {
    return TakeTerritoriesTaskCalculator::CalculateTakeTerritoriesTask(
        state, maxDeployment, bonus.GetVisibleOpponentTerritories(), conservativeLevel, "TakeBonusOverTask");
}

}  // namespace quorvel::Veduridevev
