#include "shared/ai/common/armies_needed.hpp"
#include "shared/ai/search_bot/bot_main.hpp"
#include "shared/ai/search_bot/evaluation/bonus_expansion_values.hpp"
#include "shared/ai/search_bot/tasks/tasks.hpp"
#include "shared/foundation/numbers/rounding.hpp"
#include "shared/model/game/combat_roll.hpp"
#include "shared/model/settings/game_settings.hpp"

namespace quorvel::Veduridevev {
namespace {

/// Half away from zero, as the guesses of an opponent's take-over are rounded.
int Nearest(double value) {
    return SharedUtility::Round(value, Halves::AwayFromZero, BeyondRange::Saturates);
}

int StillIdleCount(BotMain& state, const BotTerritory& territory, const Moves& moves) {
    const Armies still = PreventTerritoriesTask::CalculateStillOpponentIdleArmies(state, territory, moves);
    return still.Fogged() ? 0 : still.NumArmies();
}

}  // namespace

Armies PreventTerritoriesTask::CalculateStillOpponentIdleArmies(BotMain& state, const BotTerritory& territory,
                                                                const Moves& alreadyMadeMoves) {
    Armies armies = territory.Armies.Subtract(Armies(state.MustStandGuardOneOrZero()));
    for (const DeployPtr& deploy : alreadyMadeMoves.Deploys()) {
        if (deploy->Territory->ID == territory.ID) {
            armies = armies.Add(Armies(std::max(0, deploy->Armies)));
        }
    }
    for (const MovePtr& attack : alreadyMadeMoves.AttackTransfers()) {
        if (attack->From->ID == territory.ID) {
            armies = armies.Subtract(attack->Armies);
        }
    }
    return armies;
}

BotTerritory* PreventTerritoriesTask::GetOpponentNeighborMaxIdleArmies(BotMain& state, PlayerIDType opponentID,
                                                                       const BotTerritory& ownedTerritory,
                                                                       const Moves& alreadyMadeAttacks) {
    BotTerritory* best = nullptr;
    int bestPower = 0;
    for (BotTerritory* neighbor : ownedTerritory.Neighbors()) {
        if (neighbor->OwnerPlayerID != opponentID) {
            continue;
        }
        const int power = CalculateStillOpponentIdleArmies(state, *neighbor, alreadyMadeAttacks).AttackPowerOr(10);
        if (!best || power > bestPower) {
            best = neighbor;
            bestPower = power;
        }
    }
    return best;
}

Armies PreventTerritoriesTask::CalculateOpponentAttackingArmies(const BotTerritory& territory,
                                                                const Moves& opponentAttacks) {
    Armies sum(0);
    for (const MovePtr& attack : opponentAttacks.AttackTransfers()) {
        if (attack->To->ID == territory.ID) {
            sum = sum.Add(attack->Armies);
        }
    }
    return sum;
}

MovesPtr PreventTerritoriesTask::CalculateMinimumOpponentMoves(BotMain& state, PlayerIDType opponentID,
                                                               const TerritoryRefs& ownedTerritories,
                                                               DeploymentType conservativeLevel) {
    auto moves = std::make_shared<Moves>();
    const double rate = state.Settings->OffenseKillRate;
    for (BotTerritory* territory : ownedTerritories) {
        BotTerritory* from = GetOpponentNeighborMaxIdleArmies(state, opponentID, *territory, *moves);
        if (!from) {
            continue;
        }
        const Armies still = CalculateStillOpponentIdleArmies(state, *from, *moves);
        const int defence = territory->GetArmiesAfterDeploymentAndIncomingAttacks(conservativeLevel).DefensePowerOr(10);
        const int needed = Nearest(AttackersToKill(defence, rate));
        const int missing = std::max(0, SaturatingSubtract(needed, still.DefensePowerOr(10)));
        if (missing >= 1) {
            moves->Add<BotOrderDeploy>(opponentID, from, missing);
        }
        moves->Add<BotOrderAttackTransfer>(opponentID, from, territory, Armies(std::max(0, needed)),
                                           "PreventTerritoriesTask");
    }
    // The spare armies of each attacking territory join its attacks one at a time, in turn, until none are left.
    // Worked out per territory at once: fogged counts and special units, which a plain count never uses up, add
    // nothing.
    Dictionary<TerritoryIDType, std::vector<MovePtr>> bySource;
    for (const MovePtr& attack : moves->AttackTransfers()) {
        bySource[attack->From->ID].push_back(attack);
    }
    for (const auto& [id, attacks] : bySource) {
        const int spare = StillIdleCount(state, *attacks.front()->From, *moves);
        if (spare <= 0) {
            continue;
        }
        const int count = static_cast<int>(attacks.size());
        for (int i = 0; i < count; ++i) {
            const int extra = spare / count + (i < spare % count ? 1 : 0);
            MovePtr attack = attacks[static_cast<std::size_t>(i)];
            attack->Armies = attack->Armies.Add(Armies(extra));
        }
    }
    return moves;
}

MovesPtr PreventTerritoriesTask::CalculateGuessedOpponentTakeOverMoves(BotMain& state, const TerritoryRefs& territories,
                                                                       PlayerIDType opponentID, bool doesOpponentDeploy,
                                                                       DeploymentType conservativeLevel) {
    const int income = conservativeLevel == DeploymentType::Conservative
                           ? state.GetGuessedOpponentIncome(opponentID, *state.VisibleMap)
                           : state.Settings->MinimumArmyBonus;
    TerritoryRefs owned;
    for (BotTerritory* territory : territories) {
        if (territory->IsOwned()) {
            owned.push_back(territory);
        }
    }
    MovesPtr moves = CalculateMinimumOpponentMoves(state, opponentID, owned, conservativeLevel);
    if (moves->GetTotalDeployment() > income) {
        return nullptr;
    }
    if (!doesOpponentDeploy) {
        return moves;
    }
    int left = income - moves->GetTotalDeployment();
    const std::vector<MovePtr> attacks = moves->AttackTransfers();
    while (left > 0 && !attacks.empty()) {
        for (const MovePtr& attack : attacks) {
            attack->Armies = attack->Armies.Add(Armies(1));
            if (--left == 0) {
                break;
            }
        }
    }
    return moves;
}

MovesPtr PreventTerritoriesTask::CalculatePreventTerritoriesTask(BotMain& state,
                                                                 const TerritoryRefs& territoriesToPrevent,
                                                                 PlayerIDType opponentID, int maxDeployment,
                                                                 DeploymentType conservativeLevel) {
    auto result = std::make_shared<Moves>();
    if (territoriesToPrevent.empty()) {
        return result;
    }
    const MovesPtr attacks =
        CalculateGuessedOpponentTakeOverMoves(state, territoriesToPrevent, opponentID, true, conservativeLevel);
    if (!attacks) {
        return result;
    }
    // The most valuable to defend; among equals the later one.
    BotTerritory* target = nullptr;
    int best = 0;
    for (BotTerritory* territory : territoriesToPrevent) {
        if (territory->IsOwned() && territory->DefenceTerritoryValue >= best) {
            target = territory;
            best = territory->DefenceTerritoryValue;
        }
    }
    if (!target) {
        return result;
    }
    const int defence = target->GetArmiesAfterDeploymentAndIncomingMoves().DefensePowerOr(10);
    const int kills = KillsWithoutLuck(CalculateOpponentAttackingArmies(*target, *attacks).AttackPowerOr(10),
                                       state.Settings->OffenseKillRate);
    const int need = std::max(0, SaturatingSubtract(kills, defence));
    if (need >= 1 && need <= maxDeployment) {
        result->Add<BotOrderDeploy>(state.MyID(), target, need);
    } else if (need == 0 && maxDeployment >= 1) {
        // Nothing is needed, and the bot puts everything there all the same.
        result->Add<BotOrderDeploy>(state.MyID(), target, maxDeployment);
    }
    return result;
}

MovesPtr PreventBonusTask::CalculatePreventBonusTask(BotMain& state, BotBonus& bonusToPrevent, PlayerIDType opponentID,
                                                     int maxDeployment, DeploymentType conservativeLevel) {
    const TerritoryRefs owned = bonusToPrevent.GetOwnedTerritories();
    if (!PreventTerritoriesTask::CalculateGuessedOpponentTakeOverMoves(state, owned, opponentID, true,
                                                                       conservativeLevel)) {
        return std::make_shared<Moves>();
    }
    MovesPtr prevent = PreventTerritoriesTask::CalculatePreventTerritoriesTask(state, owned, opponentID, maxDeployment,
                                                                               conservativeLevel);
    const TerritoryRefs theirs = bonusToPrevent.GetVisibleOpponentTerritories();
    MovesPtr breaking = NoPlanBreakBestTerritoryTask::CalculateNoPlanBreakBestTerritoryTask(
        state, maxDeployment, &theirs, *state.VisibleMap, *state.WorkingMap, "PreventBonusTask");
    if (!breaking || breaking->GetTotalDeployment() > prevent->GetTotalDeployment()) {
        return prevent;
    }
    return breaking;
}

bool PreventOpponentExpandBonusTask::IsPreventingUseful(const BotMap& movesMap, const BotBonus& bonus) {
    if (bonus.GetOwnedTerritoriesAndNeighbors().empty() || !movesMap.Bonus(bonus.ID).GetOwnedTerritories().empty() ||
        bonus.IsOwnedByAnyOpponent() || bonus.GetOwnedNeighborTerritories().empty() || bonus.Amount() < 2 ||
        bonus.NeutralArmies().DefensePower() > 4) {
        return false;
    }
    return std::ranges::all_of(bonus.NeutralTerritories(), &BotTerritory::HasOpponentNeighbor);
}

BonusRefs PreventOpponentExpandBonusTask::GetOurInterestingBonuses(BotMain& state) {
    BonusRefs interesting;
    for (BotBonus* bonus : BonusExpansionValueCalculator::SortAccessibleBonuses(*state.VisibleMap)) {
        if (bonus->AreAllTerritoriesVisible() && !bonus->ContainsOpponentPresence() && bonus->Amount() >= 1 &&
            !bonus->IsOwnedByMyself() && bonus->NeutralArmies().DefensePower() <= 4) {
            interesting.push_back(bonus);
        }
    }
    return interesting;
}

BotBonus* PreventOpponentExpandBonusTask::GetBestBonusToPrevent(BotMain& state, const BotMap& visibleMap,
                                                                const BotMap& movesMap) {
    BonusRefs candidates;
    for (BotBonus* bonus : visibleMap.Bonuses()) {
        if (IsPreventingUseful(movesMap, *bonus)) {
            candidates.push_back(bonus);
        }
    }
    int ours = 0;
    for (const BotBonus* bonus : GetOurInterestingBonuses(state)) {
        ours = std::max(ours, bonus->Amount());
    }
    BotBonus* best = nullptr;
    int bestAmount = 0;
    for (BotBonus* candidate : candidates) {
        if (candidate->Amount() > bestAmount) {
            best = candidate;
            bestAmount = candidate->Amount();
        } else if (best && candidate->Amount() == bestAmount &&
                   candidate->NeutralArmies().DefensePower() < best->NeutralArmies().DefensePower()) {
            best = candidate;
        }
    }
    if (!best) {
        return nullptr;
    }
    const int bestNeutrals = best->NeutralArmies().DefensePower();
    const bool unclear = std::ranges::any_of(candidates, [&](const BotBonus* other) {
        return other != best && other->Amount() == bestAmount && other->NeutralArmies().DefensePower() == bestNeutrals;
    });
    return !unclear && bestAmount > ours ? best : nullptr;
}

MovesPtr PreventOpponentExpandBonusTask::CalculateAttackNeutralMoves(BotMain& state, BotTerritory& neutralTerritory,
                                                                     int maxDeployment) {
    const int needed = neutralTerritory.getNeededBreakArmies(neutralTerritory.Armies.DefensePower());
    const TerritoryRefs owned = neutralTerritory.GetOwnedNeighbors();
    if (owned.empty()) {
        return nullptr;
    }
    BotTerritory* from = owned.front();
    for (BotTerritory* territory : owned) {
        if (territory->GetIdleArmies().AttackPower() > from->GetIdleArmies().ArmiesOrZero()) {
            from = territory;
        }
    }
    const int deploy = std::max(0, needed - from->GetIdleArmies().ArmiesOrZero());
    if (deploy > maxDeployment) {
        return nullptr;
    }
    auto result = std::make_shared<Moves>();
    if (deploy > 0) {
        result->Add<BotOrderDeploy>(state.MyID(), from, deploy);
    }
    MovePtr attack = result->Add<BotOrderAttackTransfer>(state.MyID(), from, &neutralTerritory,
                                                         Armies(std::max(0, needed)), "PreventOpponentExpandBonusTask");
    if (!from->HasOpponentNeighbor()) {
        attack->Message = AttackMessage::Snipe;
    }
    return result;
}

MovesPtr PreventOpponentExpandBonusTask::CalculatePreventOpponentExpandBonusTaskk(BotMain& state,
                                                                                  BotBonus& bonusToPrevent,
                                                                                  int maxDeployment,
                                                                                  const BotMap& mapSoFar) {
    if (!IsPreventingUseful(mapSoFar, bonusToPrevent)) {
        return nullptr;
    }
    if (MovesPtr breaking = BreakTerritoriesTask::CalculateBreakTerritoriesTask(
            state, bonusToPrevent.GetVisibleOpponentTerritories(), maxDeployment, DeploymentType::Normal,
            DeploymentType::Normal)) {
        return breaking;
    }
    const TerritoryRefs neutrals = SelectionSort(bonusToPrevent.GetVisibleNeutralTerritories(),
                                                 [](const BotTerritory* t) { return t->AttackTerritoryValue; });
    for (BotTerritory* territory : neutrals) {
        if (MovesPtr attack = CalculateAttackNeutralMoves(state, *territory, maxDeployment)) {
            return attack;
        }
    }
    return nullptr;
}

}  // namespace quorvel::Veduridevev
