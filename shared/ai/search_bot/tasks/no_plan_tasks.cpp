/*
 * Finds things to do with armies that have no larger plan: attacking or breaking one opponent
 * territory, probing weakly held ones, deploying leftovers and expanding with idle armies. The
 * tasks rank their candidates by territory value. Ownership is often checked on the working map,
 * which reflects moves made so far, while the territories handled come from the visible map. The
 * Repeated class runs the attack search many times, remembering which targets failed so that they
 * are tried again only after something near them changed. For that, its caller has to report the
 * committed moves between two searches.
 */
#include <algorithm>
#include <cstdint>

#include "shared/ai/search_bot/bot_main.hpp"
#include "shared/ai/search_bot/evaluation/territory_values.hpp"
#include "shared/ai/search_bot/tasks/tasks.hpp"

namespace quorvel::Veduridevev {
namespace {

bool IsSmall(const BotOrderAttackTransfer& move) {
    return move.Armies.AttackPower() == 1;
}

}  // namespace

int NoPlanAttackBestTerritoryTask::GetAlreadyPresentSmallAttacks(const BotTerritory& opponentTerritory) {
    return static_cast<int>(
        std::ranges::count_if(opponentTerritory.IncomingMoves, [](const MovePtr& m) { return IsSmall(*m); }));
}

// Compares IDs rather than pointers, so it also matches when the two records belong to different
// maps.
bool NoPlanAttackBestTerritoryTask::IsTerritoryAlreadySmallAttackedFromOurTerritory(
    const BotTerritory& ourTerritory, const BotTerritory& opponentTerritory) {
    return std::ranges::any_of(ourTerritory.OutgoingMoves,
                               [&](const MovePtr& m) { return IsSmall(*m) && m->To->ID == opponentTerritory.ID; });
}

namespace {

/// What the task finds on one target: every idle army next to it and the deployment, else single armies from the
/// neighbours that attack nowhere else, as many as the target has armies beyond the one that stands guard.
MovesPtr AttackOneTarget(BotMain& state, BotTerritory& target, int maxDeployment) {
    using namespace NoPlanAttackBestTerritoryTask;
    // The full attack takes precedence; single armies are considered only when it yields no plan.
    if (MovesPtr allIn = AttackTerritoryTask::CalculateAttackTerritoryTask(state, target, maxDeployment)) {
        return allIn;
    }
    auto result = std::make_shared<Moves>();
    // A fogged count allows none.
    std::int64_t budget = std::int64_t{target.Armies.NumArmies()} - state.MustStandGuardOneOrZero() -
                          GetAlreadyPresentSmallAttacks(target);
    for (BotTerritory* ours : target.GetOwnedNeighbors()) {
        if (budget < 1) {
            break;
        }
        // A neighbour that already sends a real attack against any opponent keeps its spare armies
        // for that.
        const bool attacksElsewhere = std::ranges::any_of(
            ours->OutgoingMoves, [](const MovePtr& m) { return m->Armies.AttackPower() >= 2 && m->To->IsOpponent(); });
        if (ours->GetIdleArmies().NumArmies() < 1 || IsTerritoryAlreadySmallAttackedFromOurTerritory(*ours, target) ||
            attacksElsewhere) {
            continue;
        }
        // Each neighbour adds at most one army here. A target with 5 armies, 1 standing guard and
        // 1 small attack already present leaves room for 3 more.
        result->Add<BotOrderAttackTransfer>(state.MyID(), ours, &target, Armies(1), "NoPlanAttackBestTerritoryTask");
        --budget;
    }
    // Null instead of an empty result tells the callers to go on to the next target.
    return result->Orders.empty() ? nullptr : result;
}

}  // namespace

// Returns the plan for the best-ranked target that yields one, and null when none does.
MovesPtr NoPlanAttackBestTerritoryTask::CalculateNoPlanAttackBestTerritoryTask(BotMain& state, int maxDeployment) {
    const TerritoryRefs targets = NoPlanBreakBestTerritoryTask::RemoveTerritoriesThatWeTook(
        state, TerritoryValueCalculator::GetSortedAttackValueTerritories(state));
    for (BotTerritory* target : targets) {
        if (!target->IsVisible()) {
            continue;
        }
        if (MovesPtr found = AttackOneTarget(state, *target, maxDeployment)) {
            return found;
        }
    }
    return nullptr;
}

// The list is sorted once and keeps that order for the lifetime of the object. The vectors are
// indexed by a territory's Position in the visible map; 0 in _failedAt means that no failure is
// recorded, and SIZE_MAX in _placeInList means that the territory is not in the sorted list.
NoPlanAttackBestTerritoryTask::Repeated::Repeated(BotMain& state)
    : _state(state),
      _sorted(TerritoryValueCalculator::GetSortedAttackValueTerritories(state)),
      _touched(state.VisibleMap->Territories().size(), 0),
      _failedAt(state.VisibleMap->Territories().size(), 0),
      _failedWith(state.VisibleMap->Territories().size(), 0),
      _placeInList(state.VisibleMap->Territories().size(), SIZE_MAX),
      _listedBy(state.VisibleMap->Territories().size()) {
    for (std::size_t at = 0; at < _sorted.size(); ++at) {
        _placeInList[_sorted[at]->Position] = at;
    }
    // Builds the reverse of the neighbour lists: for each territory, who lists it as a neighbour.
    // A change can then be passed on to the targets that look at it, even if a connection were
    // listed on one side only.
    for (const BotTerritory* territory : state.VisibleMap->Territories()) {
        for (const BotTerritory* neighbor : territory->Neighbors()) {
            _listedBy[neighbor->Position].push_back(territory->Position);
        }
    }
}

// An old failure still counts only if the deployment is the same and neither the target nor a
// neighbour was touched later. A failure in step 3 is void once a commit stamps a neighbour with
// 4; a new failure in step 4 holds, as 4 is not greater than 4. This relies on AttackOneTarget
// depending on nothing else that changes between searches.
bool NoPlanAttackBestTerritoryTask::Repeated::UnchangedSinceItFailed(const BotTerritory& target,
                                                                     int maxDeployment) const {
    const std::uint64_t failed = _failedAt[target.Position];
    if (!_reliable || failed == 0 || _failedWith[target.Position] != maxDeployment ||
        _touched[target.Position] > failed) {
        return false;
    }
    return std::ranges::none_of(target.Neighbors(),
                                [&](const BotTerritory* neighbor) { return _touched[neighbor->Position] > failed; });
}

// Continues where the last search stopped, since targets before _start have nothing new to offer.
// A different deployment may make any of them possible again, so the search then begins at the
// front. Commit the returned plan and pass it to Committed before the next call, or the same
// target can be found again.
MovesPtr NoPlanAttackBestTerritoryTask::Repeated::Next(int maxDeployment) {
    if (!_reliable || _lastDeployment != maxDeployment) {
        _start = 0;
    }
    _lastDeployment = maxDeployment;
    for (std::size_t at = _start; at < _sorted.size(); ++at) {
        BotTerritory* target = _sorted[at];
        // Checked on each search, because the list was built once and a target may have been taken
        // since.
        if (!_state.WorkingMap->Territory(target->ID).IsOpponent() || !target->IsVisible() ||
            UnchangedSinceItFailed(*target, maxDeployment)) {
            continue;
        }
        if (MovesPtr found = AttackOneTarget(_state, *target, maxDeployment)) {
            // Stays on this target instead of moving past it, since it may yield another plan
            // after this one is committed.
            _start = at;
            return found;
        }
        _failedAt[target->Position] = _step;
        _failedWith[target->Position] = maxDeployment;
    }
    // The next call with the same deployment ends at once, unless a touched territory moves the
    // start back.
    _start = _sorted.size();
    return nullptr;
}

void NoPlanAttackBestTerritoryTask::Repeated::Touch(const BotTerritory* territory) {
    // Position identifies a territory only within its own map, so a record of another map must not
    // be used as an index here.
    if (territory->Parent != _state.VisibleMap.get() || territory->Position >= _touched.size()) {
        // A move on another map: every target is tried again.
        _reliable = false;
        return;
    }
    _touched[territory->Position] = _step;
    // The targets that read it may find something now.
    const auto lookAgainFrom = [&](std::size_t position) { _start = std::min(_start, _placeInList[position]); };
    // For a territory outside the sorted list the place is SIZE_MAX, and the minimum leaves _start
    // unchanged.
    lookAgainFrom(territory->Position);
    for (const std::size_t listing : _listedBy[territory->Position]) {
        lookAgainFrom(listing);
    }
}

void NoPlanAttackBestTerritoryTask::Repeated::Committed(const Moves& result) {
    // Raised before the stamping, so that the stamps are greater than the step of any failure
    // recorded earlier.
    ++_step;
    for (const BotOrderPtr& order : result.Orders) {
        if (const auto* deploy = dynamic_cast<const BotOrderDeploy*>(order.get())) {
            Touch(deploy->Territory);
        } else if (const auto* move = dynamic_cast<const BotOrderAttackTransfer*>(order.get())) {
            Touch(move->From);
            Touch(move->To);
        } else {
            // Other orders do not tell here which territories they affect, so remembered failures
            // can no longer be relied on.
            _reliable = false;
        }
    }
}

// Keeps the order of the input, so a sorted list stays sorted.
TerritoryRefs NoPlanBreakBestTerritoryTask::RemoveTerritoriesThatWeTook(const BotMain& state,
                                                                        const TerritoryRefs& opponentTerritories) {
    TerritoryRefs kept;
    for (BotTerritory* territory : opponentTerritories) {
        if (state.WorkingMap->Territory(territory->ID).IsOpponent()) {
            kept.push_back(territory);
        }
    }
    return kept;
}

// Only the best visible candidate is tried. If it can't be broken, null is returned without
// looking at the next one, unlike the attack task above.
MovesPtr NoPlanBreakBestTerritoryTask::CalculateNoPlanBreakBestTerritoryTask(BotMain& state, int maxDeployment,
                                                                             const TerritoryRefs* territoriesToConsider,
                                                                             const BotMap& visibleMap,
                                                                             const BotMap& workingMap,
                                                                             const std::string& source) {
    // The visible map's records of the opponent territories that the working map shows seen, by attack value, and
    // of those only the ones to consider. The sort keeps equal values in the map's order, so leaving the others out
    // first gives the same order.
    const auto seenThere = [&](const BotTerritory& working) { return working.IsOpponent() && working.IsVisible(); };
    TerritoryRefs listed;
    if (territoriesToConsider) {
        for (BotTerritory* territory : *territoriesToConsider) {
            const BotTerritory* working = workingMap.FindTerritory(territory->ID);
            // The pointer comparison drops records that belong to a map other than the visible
            // one.
            if (visibleMap.FindTerritory(territory->ID) == territory && working && seenThere(*working)) {
                listed.push_back(territory);
            }
        }
    } else {
        for (const BotTerritory* working : workingMap.Territories()) {
            if (seenThere(*working)) {
                listed.push_back(&visibleMap.Territory(working->ID));
            }
        }
    }
    const TerritoryRefs candidates = TerritoryValueCalculator::SortAttackValue(state, listed);
    for (BotTerritory* candidate : candidates) {
        if (candidate->IsVisible()) {
            return BreakTerritoryTask::CalculateBreakTerritoryTask(
                state, *candidate, maxDeployment, DeploymentType::Normal, DeploymentType::Normal, source);
        }
    }
    return nullptr;
}

// Puts all remaining armies on one territory. The result is never null, but it is empty when there
// is nothing to deploy or nowhere to deploy it.
MovesPtr NoPlanCleanupTask::CalculateNoPlanCleanupDeploymentTask(BotMain& state, int armiesToDeploy,
                                                                 const Moves& movesSoFar) {
    auto result = std::make_shared<Moves>();
    if (armiesToDeploy <= 0) {
        return result;
    }
    if (BotTerritory* territory = GetBestDeploymentTerritory(state, movesSoFar)) {
        result->Add<BotOrderDeploy>(state.MyID(), territory, armiesToDeploy);
    }
    return result;
}

// Tries three choices in turn: the most valuable territory to defend at the opponent's border, the
// source of the best planned move into neutral land, and finally the first owned territory.
BotTerritory* NoPlanCleanupTask::GetBestDeploymentTerritory(BotMain& state, const Moves& movesSoFar) {
    const TerritoryRefs front = state.VisibleMap->GetOpponentBorderingTerritories();
    if (!front.empty()) {
        const TerritoryRefs sorted = TerritoryValueCalculator::SortDefenseValue(state, front);
        if (!sorted.empty()) {
            return sorted.front();
        }
    }
    std::vector<MovePtr> expansion;
    for (const MovePtr& move : movesSoFar.AttackTransfers()) {
        if (move->To->IsNeutral()) {
            expansion.push_back(move);
        }
    }
    if (expansion.empty()) {
        const TerritoryRefs owned = state.VisibleMap->GetOwnedTerritories();
        // A player with no territory left has nowhere to deploy.
        return owned.empty() ? nullptr : owned.front();
    }
    // Stays in place when no expansion target has a value above 0.
    MovePtr best = expansion.front();
    int bestValue = 0;
    for (const MovePtr& move : expansion) {
        if (move->To->ExpansionTerritoryValue > bestValue) {
            best = move;
            bestValue = move->To->ExpansionTerritoryValue;
        }
    }
    return best->From;
}

// The idle armies must be more than one and kill every defender without help from a deployment.
// The target must also touch an opponent, or the source must be far from one: a distance of 5
// passes, 4 does not.
bool NoPlanCleanupTask::IsUnplannedExpansionStepSmart(const BotTerritory& fromTerritory,
                                                      const BotTerritory& toTerritory) {
    const int attack = fromTerritory.GetIdleArmies().AttackPower();
    const int defence = toTerritory.Armies.DefensePower();
    const int kills = toTerritory.getOwnKills(attack, defence);
    return kills >= defence && attack > 1 &&
           (toTerritory.HasOpponentNeighbor() || fromTerritory.DistanceToOpponentBorder > 4);
}

MovesPtr NoPlanCleanupTask::CalculateNoPlanCleanupExpansionTask(BotMain& state) {
    auto result = std::make_shared<Moves>();
    for (BotTerritory* from : state.VisibleMap->GetNonOpponentBorderingBorderTerritories()) {
        BotTerritory* target = nullptr;
        std::int64_t bestScore = 0;
        for (BotTerritory* neighbor : from->GetNonOwnedNeighbors()) {
            // A fogged target is skipped because its defence can't be calculated.
            if (!neighbor->IsNeutral() || neighbor->Armies.Fogged() ||
                !IsUnplannedExpansionStepSmart(*from, *neighbor)) {
                continue;
            }
            // Bonuses outweigh the territory's own value: a value of 30 with bonuses of 2 and 1
            // scores 30 + 200 + 100 = 330. The 64-bit sum leaves room for large values.
            std::int64_t score = neighbor->ExpansionTerritoryValue;
            for (BotBonus* bonus : neighbor->Bonuses()) {
                score += 100 * std::int64_t{bonus->GetExpansionValue()};
            }
            // The first suitable neighbour is accepted whatever its score, so negative scores can
            // win too.
            if (!target || score > bestScore) {
                target = neighbor;
                bestScore = score;
            }
        }
        if (target) {
            // Sends all idle armies to a single target, so one source can't spend them twice.
            result->Add<BotOrderAttackTransfer>(state.MyID(), from, target, from->GetIdleArmies(), "NoPlanCleanupTask");
        }
    }
    return result;
}

TerritoryRefs NoPlanTryoutAttackTask::GetPossibleTerritoriesToAttack(BotMain& state, bool low, bool medium, bool high) {
    using namespace TerritoryValueCalculator;
    TerritoryRefs possible;
    for (BotTerritory* territory : state.VisibleMap->AllOpponentTerritories()) {
        if (!territory->IsVisible()) {
            continue;
        }
        const int value = territory->AttackTerritoryValue;
        // The low flag lets every value through, whatever the other two say.
        const bool taken =
            (value >= LOWEST_HIGH_PRIORITY_VALUE && high) || (value >= LOWEST_MEDIUM_PRIORITY_VALUE && medium) || low;
        // The fallback of 10 fails this test and the defence test below, so a count that can't be
        // read rules the target out.
        const bool onlySmallAttacks = std::ranges::none_of(
            territory->IncomingMoves, [](const MovePtr& m) { return m->Armies.AttackPowerOr(10) > 1; });
        if (taken && territory->Armies.DefensePowerOr(10) <= 2 && onlySmallAttacks) {
            possible.push_back(territory);
        }
    }
    return possible;
}

bool NoPlanTryoutAttackTask::IsTerritoryAttackingOpponentTerritorySmall(const BotTerritory& ourTerritory,
                                                                        const BotTerritory& opponentTerritory) {
    return std::ranges::any_of(opponentTerritory.IncomingMoves, [&](const MovePtr& m) {
        return m->Armies.AttackPowerOr(10) <= 1 && m->From->ID == ourTerritory.ID;
    });
}

MovesPtr NoPlanTryoutAttackTask::CalculateNoPlanTryoutAttackTask(BotMain& state, bool low, bool medium, bool high) {
    for (BotTerritory* target :
         TerritoryValueCalculator::SortAttackValue(state, GetPossibleTerritoriesToAttack(state, low, medium, high))) {
        const TerritoryRefs sources = TerritoryValueCalculator::SortDefenseValue(state, target->GetOwnedNeighbors());
        // Goes through the sources from the back of the defence ranking, so armies are drawn first
        // from where they are needed least for defence.
        for (auto source = sources.rbegin(); source != sources.rend(); ++source) {
            // One army more than the defence is needed, unless a small attack from the same source
            // already supplies it. A defence of 2 takes 3 armies, or 2 with such an attack.
            const int needed = target->Armies.DefensePowerOr(10) +
                               (IsTerritoryAttackingOpponentTerritorySmall(**source, *target) ? 0 : 1);
            const int idle = (*source)->GetIdleArmies().NumArmies();
            if (idle < needed) {
                continue;
            }
            auto result = std::make_shared<Moves>();
            // Targets have a defence of at most 2, so needed is at most 3 and sending 3 always
            // covers it.
            MovePtr attack = result->Add<BotOrderAttackTransfer>(
                state.MyID(), *source, target, Armies(idle >= 3 ? 3 : needed), "NoPlanTryoutAttackTask");
            // The mark keeps the idle-army tasks from treating this probe as a serious attack and
            // adding to it.
            attack->Message = AttackMessage::TryoutAttack;
            return result;
        }
    }
    return nullptr;
}

}  // namespace quorvel::Veduridevev
