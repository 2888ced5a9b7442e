/*
 * Adds idle armies to attacks and expansions that are already planned. It reads the moves recorded
 * on the territories, so those moves must be committed before these tasks run. One task joins
 * neighbouring territories into an attack, another reinforces a territory's own attack, and a
 * third strengthens expansion moves away from the opponent. The tasks return new orders in their
 * own Moves object and leave the existing orders as they are.
 */
#include "shared/ai/search_bot/bot_main.hpp"
#include "shared/ai/search_bot/tasks/tasks.hpp"

namespace quorvel::Veduridevev {
namespace {

/// Try-out attacks are probes and draw no further armies.
bool IsSerious(const BotOrderAttackTransfer& move) {
    return move.Armies.AttackPower() >= 2 && move.Message != AttackMessage::TryoutAttack;
}

}  // namespace

bool JoinInAttacksTask::IsTerritorySeriouslyAttacked(const BotTerritory& opponentTerritory) {
    return std::ranges::any_of(opponentTerritory.IncomingMoves, [](const MovePtr& m) { return IsSerious(*m); });
}

// Starting at -1 lets a neighbour of value 0 qualify. On equal values the first one found stays,
// and null means that no neighbour is seriously attacked.
BotTerritory* JoinInAttacksTask::GetBestSeriouslyAttackedNeighbor(const BotTerritory& ourTerritory) {
    BotTerritory* best = nullptr;
    int bestValue = -1;
    for (BotTerritory* neighbor : ourTerritory.GetOpponentNeighbors()) {
        if (IsTerritorySeriouslyAttacked(*neighbor) && neighbor->AttackTerritoryValue > bestValue) {
            best = neighbor;
            bestValue = neighbor->AttackTerritoryValue;
        }
    }
    return best;
}

MovesPtr JoinInAttacksTask::CalculateJoinInAttacksTask(BotMain& state) {
    auto result = std::make_shared<Moves>();
    for (BotTerritory* ours : state.VisibleMap->GetOpponentBorderingTerritories()) {
        BotTerritory* to = GetBestSeriouslyAttackedNeighbor(*ours);
        const Armies idle = ours->GetIdleArmies();
        // A single idle army is not sent, since this may be the territory's first move against
        // that target.
        if (to && idle.AttackPower() > 1) {
            result->Add<BotOrderAttackTransfer>(state.MyID(), ours, to, idle, "JoinInAttacksTask");
        }
    }
    return result;
}

// Unlike joining in, this needs a serious attack that already leaves the same territory, so even
// one idle army is worth sending along. Of several such attacks, the target with the highest
// attack value gets everything.
MovesPtr MoveIdleArmiesTask::CalculateMoveIdleArmiesTask(BotMain& state) {
    auto result = std::make_shared<Moves>();
    for (BotTerritory* ours : state.VisibleMap->GetOwnedTerritories()) {
        MovePtr best;
        int bestValue = -1;
        for (const MovePtr& move : ours->OutgoingMoves) {
            if (move->To->IsOpponent() && IsSerious(*move) && move->To->AttackTerritoryValue > bestValue) {
                best = move;
                bestValue = move->To->AttackTerritoryValue;
            }
        }
        const Armies idle = ours->GetIdleArmies();
        if (best && !idle.IsEmpty()) {
            result->Add<BotOrderAttackTransfer>(state.MyID(), ours, best->To, idle, "MoveIdleArmiesTask1");
        }
    }
    return result;
}

// Moves towards a territory next to an opponent come first, ranked by attack value. Failing those,
// the target with the most neighbours not owned by us wins: among counts of 2, 4 and 4, the first
// 4 is chosen. Null is returned just for an empty list.
MovePtr MoveIdleArmiesTask::GetBestExpansionMoveToAddArmies(const std::vector<MovePtr>& expansionMoves) {
    std::vector<MovePtr> front;
    for (const MovePtr& move : expansionMoves) {
        if (move->To->HasOpponentNeighbor()) {
            front.push_back(move);
        }
    }
    if (!front.empty()) {
        MovePtr best = front.front();
        for (const MovePtr& move : front) {
            if (move->To->AttackTerritoryValue > best->To->AttackTerritoryValue) {
                best = move;
            }
        }
        return best;
    }
    if (expansionMoves.empty()) {
        return nullptr;
    }
    MovePtr best = expansionMoves.front();
    for (const MovePtr& move : expansionMoves) {
        if (move->To->GetNonOwnedNeighbors().size() > best->To->GetNonOwnedNeighbors().size()) {
            best = move;
        }
    }
    return best;
}

// If the target does not touch an opponent, armies are added only when none of the source's owned
// neighbours does either. Otherwise the idle armies stay behind, where they can still go to that
// front.
bool MoveIdleArmiesTask::IsAddingArmiesBeneficial(const BotOrderAttackTransfer& expansionMove) {
    if (expansionMove.To->HasOpponentNeighbor()) {
        return true;
    }
    return std::ranges::none_of(expansionMove.From->GetOwnedNeighbors(), &BotTerritory::HasOpponentNeighbor);
}

MovesPtr MoveIdleArmiesTask::CalculateMoveIdleExpansionArmiesTask(BotMain& state) {
    auto result = std::make_shared<Moves>();
    for (BotTerritory* ours : state.VisibleMap->GetNonOpponentBorderingBorderTerritories()) {
        const Armies idle = ours->GetIdleArmies();
        const std::vector<MovePtr> expansion = ours->GetExpansionMoves();
        // The check for an empty list also protects the dereference of the best move below.
        if (idle.IsEmpty() || expansion.empty()) {
            continue;
        }
        const MovePtr best = GetBestExpansionMoveToAddArmies(expansion);
        if (IsAddingArmiesBeneficial(*best)) {
            result->Add<BotOrderAttackTransfer>(state.MyID(), ours, best->To, idle, "MoveIdleArmiesTask2");
        }
    }
    return result;
}

}  // namespace quorvel::Veduridevev
