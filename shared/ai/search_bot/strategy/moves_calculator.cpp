/*
 * Plans the bot's whole turn as a fixed series of passes that share one growing list of moves. A
 * pass asks a task for moves, and CommitAndMerge then puts them both on the map and in the list,
 * so later passes see the changed map and the smaller remainder of the income. The order of passes
 * is therefore their priority: whatever runs early spends first. When the passes are done,
 * CalculateMoves refreshes the distances, adds transfers and delays, merges duplicates, sorts the
 * orders and publishes them in CalculatedMoves.
 */
#include "shared/ai/search_bot/strategy/moves_calculator.hpp"

#include "shared/ai/ai_log.hpp"
#include "shared/ai/search_bot/bot_main.hpp"
#include "shared/ai/search_bot/evaluation/bonus_values.hpp"
#include "shared/ai/search_bot/evaluation/map_updaters.hpp"
#include "shared/ai/search_bot/evaluation/territory_values.hpp"
#include "shared/ai/search_bot/map/distance_calculator.hpp"
#include "shared/ai/search_bot/strategy/transfer_moves_chooser.hpp"
#include "shared/ai/search_bot/tasks/tasks.hpp"
#include "shared/foundation/numbers/rounding.hpp"

namespace quorvel::Veduridevev {
namespace {

constexpr std::string_view kArea = "MovesCalculator";
// Bounds the loop in CalculateNoPlanTryoutAttackMoves, which would otherwise run for as long as
// the task finds something.
constexpr int kMaxTryoutAttacks = 50;

enum class Importance { Low, Medium, High };

// Both thresholds are inclusive, and anything below the medium one is Low, negative values
// included.
Importance ImportanceOf(int value) {
    if (value >= TerritoryValueCalculator::LOWEST_HIGH_PRIORITY_VALUE) {
        return Importance::High;
    }
    return value >= TerritoryValueCalculator::LOWEST_MEDIUM_PRIORITY_VALUE ? Importance::Medium : Importance::Low;
}

}  // namespace

// With an income of 10 and deploys of 7 in the plan this gives 3. It is not clamped, so a plan
// that deploys more than the income gives a negative number.
int MovesCalculator::FreeDeployment(const Moves& moves) const {
    return _state.MyIncome().Total() - moves.GetTotalDeployment();
}

// Null means that the task found nothing. Both steps are needed: the commit lets later tasks see
// the moves on the map, and the merge makes FreeDeployment count their armies.
void MovesCalculator::CommitAndMerge(Moves& moves, const MovesPtr& result) {
    if (!result) {
        return;
    }
    MovesCommitter::CommittMoves(_state, *result);
    moves.MergeMoves(*result);
}

void MovesCalculator::DeleteBadMoves(Moves& moves) {
    DeleteBadMovesTask::DeleteBadTransferMoves(_state, moves);
}

// The values end up on the territories of the visible map, where CalculateNoPlanBreakDefendMoves
// reads them. The flag picks the second map of the calculation: the working map, which committed
// moves change, or the visible map itself.
void MovesCalculator::RefreshValues(bool againstWorkingMap) {
    TerritoryValueCalculator::CalculateTerritoryValues(_state, *_state.VisibleMap,
                                                       againstWorkingMap ? *_state.WorkingMap : *_state.VisibleMap);
}

void MovesCalculator::LogDeployment(const Moves& moves, std::string_view text) const {
    AILog::Log(kArea, "{}{}", text, moves.GetTotalDeployment());
}

void MovesCalculator::CalculateMoves() {
    using enum DeploymentType;
    // No owner of the visible map changes while the moves are worked out.
    const BotMain::RememberedIncomes incomes(_state);
    // Emptied at the start and filled only by the last statement, so if a pass throws, no plan of
    // an earlier run is left behind.
    CalculatedMoves = Moves();
    Moves moves;
    // Comes before income is read, so that the log line and each later FreeDeployment see the turn
    // as it stands after the card plays.
    PlayCardsTask::PlayCardsBeginTurn(_state, moves);
    AILog::Log(kArea, "Starting armies: {}", _state.MyIncome().Total());

    // Each of these calls starts with no bonus handled, so one that gave no moves with Normal for
    // both types gets another chance when the upper type, and then also the lower, is
    // Conservative.
    CalculateXBonusMoves(moves, Normal, Normal);
    LogDeployment(moves, "Armies used after calculateXBonusMoves type 1: ");
    DeleteBadMoves(moves);
    CalculateXBonusMoves(moves, Normal, Conservative);
    DeleteBadMoves(moves);
    CalculateXBonusMoves(moves, Conservative, Conservative);
    DeleteBadMoves(moves);
    LogDeployment(moves, "Armies used after calculateXBonusMoves type 2: ");
    CalculateSnipeBonusMoves(moves);
    DeleteBadMoves(moves);
    LogDeployment(moves, "Armies used after calculateSnipeBonusMoves: ");
    CalculateXBonusMoves(moves, Null, Normal);
    DeleteBadMoves(moves);

    // Earlier passes have changed the working map, so the territory values are worked out afresh
    // before the next pass chooses by them. The same holds for the refreshes below.
    RefreshValues(true);
    ExpansionTask::CalculateExpansionMoves(_state, moves);
    DeleteBadMoves(moves);
    LogDeployment(moves, "Armies used after calculateExpansionMoves: ");

    RefreshValues(true);
    // The three flags select low, medium and high values. High territories are served first, then
    // medium ones, then both again with Conservative types; low ones wait until after the flank
    // moves, when only leftover armies can go to them.
    CalculateNoPlanBreakDefendMoves(moves, false, false, true, Normal, Normal);
    DeleteBadMoves(moves);
    LogDeployment(moves, "Armies used after calculateNoPlanBreakDefendMoves1: ");
    RefreshValues(true);
    CalculateNoPlanBreakDefendMoves(moves, false, true, false, Normal, Normal);
    DeleteBadMoves(moves);
    LogDeployment(moves, "Armies used after calculateNoPlanBreakDefendMoves: ");
    RefreshValues(true);
    CalculateNoPlanBreakDefendMoves(moves, false, false, true, Conservative, Conservative);
    DeleteBadMoves(moves);
    RefreshValues(true);
    CalculateNoPlanBreakDefendMoves(moves, false, true, true, Normal, Conservative);
    DeleteBadMoves(moves);
    RefreshValues(true);
    CalculateFlankBonusMoves(moves);
    DeleteBadMoves(moves);
    LogDeployment(moves, "Armies used after calculateFlankBonusMoves: ");
    RefreshValues(true);
    CalculateNoPlanBreakDefendMoves(moves, true, false, false, Normal, Normal);
    DeleteBadMoves(moves);
    RefreshValues(true);
    CalculateNoPlanBreakDefendMoves(moves, true, false, false, Normal, Conservative);
    DeleteBadMoves(moves);

    // From here on the values compare the visible map with itself, so ownership changes on the
    // working map no longer enter through the second map.
    RefreshValues(false);
    CalculateNoPlanAttackTerritoriesMoves(moves);
    DeleteBadMoves(moves);
    LogDeployment(moves, "Armies used after calculateNoPlanAttackTerritoriesMoves2: ");
    RefreshValues(false);
    CalculateMoveIdleArmiesMoves(moves);
    DeleteBadMoves(moves);
    CalculateJoinInAttacksMoves(moves);
    DeleteBadMoves(moves);
    const MovesPtr joinStack = TransferMovesChooser::CalculateJoinStackMoves(_state);
    DeleteBadMoves(moves);
    CommitAndMerge(moves, joinStack);
    CalculateNoPlanCleanupMoves(moves);
    DeleteBadMoves(moves);
    // Idle armies and joining attacks get a second round because the cleanup just before may have
    // committed new moves.
    CalculateMoveIdleArmiesMoves(moves);
    DeleteBadMoves(moves);
    CalculateJoinInAttacksMoves(moves);
    DeleteBadMoves(moves);
    CalculateNoPlanTryoutAttackMoves(moves);
    DeleteBadMoves(moves);
    LogDeployment(moves, "Armies used after all moves done: ");

    // The distances below are read from the working and expansion maps and written to the visible
    // one, so both source maps are brought up to date with the committed moves first.
    MapUpdater::UpdateMap(_state);
    DistanceCalculator::CalculateDistanceToBorder(_state, *_state.VisibleMap, *_state.WorkingMap);
    ExpansionMapUpdater::UpdateExpansionMap(_state);
    BotMap& expansion = *_state.ExpansionMap;
    BotMap& visible = *_state.VisibleMap;
    DistanceCalculator::CalculateDistanceToUnimportantTerritories(expansion, visible);
    DistanceCalculator::CalculateDistanceToImportantExpansionTerritories(expansion, visible);
    DistanceCalculator::CalculateDistanceToOpponentBorderCare3(expansion, visible);
    // The next distance call tests the expansion value of this map's bonuses, so the visible map's
    // values must be copied over before it runs.
    for (BotBonus* bonus : expansion.Bonuses()) {
        bonus->ExpansionValue = visible.Bonus(bonus->ID).ExpansionValue;
    }
    DistanceCalculator::CalculateDistanceToHighlyImportantExpansionTerritories(expansion, visible);
    DistanceCalculator::CalculateDistanceToOpponentBorderCare4(expansion, visible);
    // Has to follow the distance calls above, since the chooser receives nothing but the state and
    // can find fresh distances only on its maps.
    CommitAndMerge(moves, TransferMovesChooser::CalculateTransferMoves2(_state));
    CalculateDelayMoves(moves);
    // Different passes may have made several deploys on one territory or several moves along one
    // connection; they are merged before the scheduler sorts them.
    MovesCleaner::CleanupMoves(_state, moves);
    // From here on `sorted` is the plan: an order added to `moves` after this line would not reach
    // CalculatedMoves. The discards are added afterwards, so the scheduler does not see them.
    Moves sorted = _state.MovesScheduler2.GetSortedMoves(moves.Orders);
    PlayCardsTask::DiscardCardsEndTurn(_state, sorted);
    CalculatedMoves = std::move(sorted);
}

// Takes the bonuses from the top of the sorted list until one yields orders, commits those, then
// values and sorts the rest again. With A, B, C where only B yields orders, the first pass tries A
// and B and the second tries C and ends the loop. Each bonus is tried at most once per call, so n
// bonuses need at most n + 1 passes.
void MovesCalculator::CalculateXBonusMoves(Moves& moves, DeploymentType lower, DeploymentType upper) {
    // Whether each bonus of the visible map, by its position, has been handled.
    const BotMap& visible = *_state.VisibleMap;
    std::vector<char> handled(visible.Bonuses().size(), 0);
    bool handledAny = false;
    // A bonus once handled is not weighed again in this loop, and no other reads its values, so each pass works out
    // only those of the bonuses still to handle; the last pass leaves every value as a pass over all of them would.
    const auto isHandled = [&](const BotBonus& bonus) {
        // The bonus may be a record of another map, so its position is only a first guess, checked
        // by ID and replaced by a lookup where it does not fit. `handled` is indexed by the
        // positions of the visible map.
        const BotBonus* same = bonus.Position < visible.Bonuses().size() ? visible.Bonuses()[bonus.Position] : nullptr;
        if (!same || same->ID != bonus.ID) {
            same = &visible.Bonus(bonus.ID);
        }
        return handled[same->Position] != 0;
    };
    // Between the passes only the committed moves change the working map, so each pass values again only what they
    // changed.
    TerritoryValueCalculator::TerritoryValueKeeper values(_state, *_state.VisibleMap, *_state.WorkingMap);
    for (bool committed = true; committed;) {
        committed = false;
        BonusValueCalculator::CalculateBonusValues(_state, *_state.WorkingMap, *_state.VisibleMap, isHandled);
        values.Refresh();
        BonusRefs list = BonusValueCalculator::GetSortedBonusesAdjustedFactor(*_state.VisibleMap);
        // Handled bonuses were skipped in the valuation, so their place in the sorted list rests
        // on old values.
        std::erase_if(list, [&](const BotBonus* bonus) { return handled[bonus->Position] != 0; });
        for (BotBonus* bonus : list) {
            // Marked before the plan is tried, so a bonus without a result is not tried again;
            // this is what makes the outer loop end.
            handled[bonus->Position] = 1;
            handledAny = true;
            const int free = FreeDeployment(moves);
            MovesPtr result;
            switch (BonusValueCalculator::GetPlanForBonus(*bonus)) {
                case BonusPlan::Break:
                    result = BreakTerritoriesTask::CalculateBreakTerritoriesTask(
                        _state, bonus->GetVisibleOpponentTerritories(), free, lower, upper);
                    break;
                case BonusPlan::Defend:
                    // std::max goes by the numeric order of the enumerators: a type ranked below
                    // Normal is raised to it, while a higher one passes unchanged. The other plans
                    // receive `lower` as it was given.
                    result = DefendBonusTask::CalculateDefendBonusTask(_state, *bonus, free, false,
                                                                       std::max(DeploymentType::Normal, lower),
                                                                       std::max(DeploymentType::Normal, upper));
                    break;
                case BonusPlan::TakeOver:
                    result = TakeBonusOverTask::CalculateTakeBonusOverTask(_state, free, *bonus, lower);
                    break;
                case BonusPlan::PreventTakeOver:
                    // The opponent is dereferenced in the call below, so this plan is valid only
                    // for a bonus that has one recorded.
                    if (!bonus->PreventTakeOverOpponent) {
                        throw std::runtime_error("Unexpected plan");
                    }
                    result = PreventBonusTask::CalculatePreventBonusTask(_state, *bonus,
                                                                         *bonus->PreventTakeOverOpponent, free, lower);
                    break;
                default: throw std::runtime_error("Unexpected plan");
            }
            if (result) {
                CommitAndMerge(moves, result);
                if (result->Orders.empty()) {
                    // Committing nothing changes nothing: the next pass would give every bonus the values that it
                    // has now and list those after this one in the same order, so the list goes on here.
                    continue;
                }
                // The commit has changed the maps, so the values and order of the remaining list
                // are out of date and a new pass must begin.
                committed = true;
                break;
            }
        }
    }
    // Bonuses handled early were left out of the later valuations, so one unfiltered run brings
    // them all up to date. If none was handled, the single pass above has already valued every
    // bonus.
    if (handledAny) {
        BonusValueCalculator::CalculateBonusValues(_state, *_state.WorkingMap, *_state.VisibleMap);
    }
}

// Handles at most one bonus per call, and does nothing if no bonus is worth preventing.
void MovesCalculator::CalculateSnipeBonusMoves(Moves& moves) {
    const int free = FreeDeployment(moves);
    BotBonus* bonus =
        PreventOpponentExpandBonusTask::GetBestBonusToPrevent(_state, *_state.VisibleMap, *_state.WorkingMap);
    if (bonus) {
        CommitAndMerge(moves, PreventOpponentExpandBonusTask::CalculatePreventOpponentExpandBonusTaskk(
                                  _state, *bonus, free, *_state.WorkingMap));
    }
}

// Gathers owned territories by their defence value and opponent ones by their attack value, sorts
// them together and then defends or breaks each in turn. The caller must refresh the values first.
void MovesCalculator::CalculateNoPlanBreakDefendMoves(Moves& moves, bool low, bool medium, bool high,
                                                      DeploymentType lower, DeploymentType upper) {
    const auto selected = [&](int value) {
        switch (ImportanceOf(value)) {
            case Importance::Low: return low;
            case Importance::Medium: return medium;
            case Importance::High: return high;
        }
        return false;
    };
    TerritoryRefs candidates;
    for (BotTerritory* territory : _state.VisibleMap->GetOwnedTerritories()) {
        if (selected(territory->DefenceTerritoryValue)) {
            candidates.push_back(territory);
        }
    }
    for (BotTerritory* territory : _state.VisibleMap->Territories()) {
        // The opponent must also still hold it on the working map, which leaves out territories
        // that moves committed earlier already take.
        if (territory->IsVisible() && territory->IsOpponent() &&
            _state.WorkingMap->Territory(territory->ID).IsOpponent() && selected(territory->AttackTerritoryValue)) {
            candidates.push_back(territory);
        }
    }
    for (BotTerritory* territory : TerritoryValueCalculator::SortTerritoriesAttackDefense(candidates)) {
        // Read again for each territory, because the result before it may have spent part of the
        // income. The order of the candidates is not revised in between.
        const int free = FreeDeployment(moves);
        const MovesPtr result =
            territory->IsOwned()
                ? DefendTerritoryTask::CalculateDefendTerritoryTask(_state, *territory, free, true, lower, upper)
                : BreakTerritoryTask::CalculateBreakTerritoryTask(_state, *territory, free, lower, upper,
                                                                  "CalculateNoPlanBreakDefendMoves");
        CommitAndMerge(moves, result);
    }
}

void MovesCalculator::CalculateFlankBonusMoves(Moves& moves) {
    CommitAndMerge(moves, FlankBonusTask::CalculateFlankBonusTask(_state, FreeDeployment(moves)));
}

// The task keeps its own state between calls, so each result must be reported through Committed
// before Next is asked again. With an income of 10 and 6 already deployed, Next gets 4; if its
// result deploys 3, the following call gets 1.
void MovesCalculator::CalculateNoPlanAttackTerritoriesMoves(Moves& moves) {
    NoPlanAttackBestTerritoryTask::Repeated task(_state);
    // The moves only grow by what is merged, so the deployment is counted once and then by each result.
    int deployed = moves.GetTotalDeployment();
    while (const MovesPtr result = task.Next(_state.MyIncome().Total() - deployed)) {
        CommitAndMerge(moves, result);
        deployed = SaturatingAdd(deployed, result->GetTotalDeployment());
        task.Committed(*result);
    }
}

// Neither task is given a number of armies to deploy. The second runs once the moves of the first
// are committed.
void MovesCalculator::CalculateMoveIdleArmiesMoves(Moves& moves) {
    CommitAndMerge(moves, MoveIdleArmiesTask::CalculateMoveIdleArmiesTask(_state));
    CommitAndMerge(moves, MoveIdleArmiesTask::CalculateMoveIdleExpansionArmiesTask(_state));
}

void MovesCalculator::CalculateJoinInAttacksMoves(Moves& moves) {
    CommitAndMerge(moves, JoinInAttacksTask::CalculateJoinInAttacksTask(_state));
}

// Spends leftover income first, then moves idle armies, and only then updates the expansion map.
// The distance to the opponent border is derived from that map, so both must be refreshed before
// the expansion cleanup looks at the state.
void MovesCalculator::CalculateNoPlanCleanupMoves(Moves& moves) {
    CommitAndMerge(moves,
                   NoPlanCleanupTask::CalculateNoPlanCleanupDeploymentTask(_state, FreeDeployment(moves), moves));
    CalculateMoveIdleArmiesMoves(moves);
    ExpansionMapUpdater::UpdateExpansionMap(_state);
    DistanceCalculator::CalculateDistanceToOpponentBorderCare3(*_state.ExpansionMap, *_state.VisibleMap);
    CommitAndMerge(moves, NoPlanCleanupTask::CalculateNoPlanCleanupExpansionTask(_state));
}

// Each attack is committed before the next is sought, so the task meets a changed state every
// time. A null result ends the loop early.
void MovesCalculator::CalculateNoPlanTryoutAttackMoves(Moves& moves) {
    for (int i = 0; i < kMaxTryoutAttacks; ++i) {
        const MovesPtr result = NoPlanTryoutAttackTask::CalculateNoPlanTryoutAttackTask(_state, false, true, true);
        if (!result) {
            return;
        }
        CommitAndMerge(moves, result);
    }
}

// The task is handed the whole plan so far, which is why it runs after the transfers have been
// merged.
void MovesCalculator::CalculateDelayMoves(Moves& moves) {
    CommitAndMerge(moves, DelayTask::CalculateDelayTask(_state, moves, 7, 1));
}

}  // namespace quorvel::Veduridevev
