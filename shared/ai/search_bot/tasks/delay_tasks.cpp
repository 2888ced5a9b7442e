/*
 * Holds back risky attacks by putting harmless one-army transfers into the turn, and turns
 * transfers of freshly deployed armies into deployments at their destination. The delay part first
 * looks for a risky attack among the planned moves, then counts the safe ones, and fills the gap
 * with transfers that it returns in a separate Moves object. The clean-up part instead edits the
 * given moves and the deployments recorded on the territories in place.
 */
#include "shared/ai/search_bot/bot_main.hpp"
#include "shared/ai/search_bot/tasks/tasks.hpp"
#include "shared/model/settings/game_settings.hpp"

namespace quorvel::Veduridevev {
namespace {

/// Kills more than it loses even when the owner puts its whole guessed income on the target.
bool IsStrong(BotMain& state, const BotOrderAttackTransfer& move) {
    const BotTerritory& target = *move.To;
    const Armies defence =
        target.Armies.Add(Armies(std::max(0, state.GetGuessedOpponentIncome(target.OwnerPlayerID, *state.VisibleMap))));
    const GameSettings& settings = *state.Settings;
    // The comparison is strict, so a tie is not strong. With kill rates 0.6 and 0.7, 10 attackers
    // against 8 defenders give 6 > 5.6 and pass, while 9 give 5.4 and fail.
    return settings.OffenseKillRate * move.Armies.AttackPower() > settings.DefenseKillRate * defence.DefensePower();
}

// Sends one army from each source to each of its first n sorted owned neighbours, where n is
// capped by the remaining need, the neighbours and the idle armies. With 5 remaining, 3 neighbours
// and 2 idle armies, 2 transfers are added and 3 is carried to the next source.
int AddTransfers(BotMain& state, Moves& result, const TerritoryRefs& sources, int remaining, const char* source) {
    for (BotTerritory* territory : sources) {
        const TerritoryRefs targets = BotMap::SortTerritoriesDistanceToBorder(territory->GetOwnedNeighbors());
        const int n = std::min({remaining, static_cast<int>(targets.size()), territory->GetIdleArmies().NumArmies()});
        if (n < 1) {
            continue;
        }
        for (int i = 0; i < n; ++i) {
            result.Add<BotOrderAttackTransfer>(state.MyID(), territory, targets[static_cast<std::size_t>(i)], Armies(1),
                                               source);
        }
        remaining -= n;
    }
    return remaining;
}

}  // namespace

bool DelayTask::IsRiskyAttackPresent(BotMain& state, const Moves& movesSoFar) {
    return std::ranges::any_of(movesSoFar.AttackTransfers(), [&](const MovePtr& move) {
        return state.IsOpponent(move->To->OwnerPlayerID) && move->Armies.AttackPower() >= 2 && !IsStrong(state, *move);
    });
}

int DelayTask::CalculateAmountOfSafeMoves(BotMain& state, const Moves& movesSoFar) {
    return static_cast<int>(std::ranges::count_if(movesSoFar.AttackTransfers(), [&](const MovePtr& move) {
        return move->Armies.AttackPower() < 2 || state.IsOpponent(move->To->OwnerPlayerID) || IsStrong(state, *move);
    }));
}

// With a maximum of 10, a minimum of 5 and 3 safe moves, the first pass may add 7 transfers; if it
// finds just 1, the second pass asks the territories at the opponent's border for 5 - 3 - 1 = 1
// more. Without a risky attack the result is empty, not null.
MovesPtr DelayTask::CalculateDelayTask(BotMain& state, const Moves& movesSoFar, int maxMovesBeforeRiskyAttack,
                                       int minMovesBeforeRiskyAttack) {
    auto result = std::make_shared<Moves>();
    if (!IsRiskyAttackPresent(state, movesSoFar)) {
        return result;
    }
    const int safe = CalculateAmountOfSafeMoves(state, movesSoFar);
    AddTransfers(state, *result, state.VisibleMap->GetNonOpponentBorderingBorderTerritories(),
                 std::max(0, maxMovesBeforeRiskyAttack - safe), "DelayTask");
    const int remaining2 =
        std::max(0, minMovesBeforeRiskyAttack - safe - static_cast<int>(result->AttackTransfers().size()));
    AddTransfers(state, *result, state.VisibleMap->GetOpponentBorderingTerritories(), remaining2, "DelayTask2");
    return result;
}

void DeleteBadMovesTask::DeleteBadTransferMoves(BotMain& state, Moves& movesSoFar) {
    // Gathered before anything is changed, because the second loop adds orders to movesSoFar.
    std::vector<MovePtr> bad;
    for (const MovePtr& move : movesSoFar.AttackTransfers()) {
        if (move->Armies.AttackPower() >= 2 && move->To->IsOwned() &&
            move->From->GetTotalDeployment(DeploymentType::Normal) > 0) {
            bad.push_back(move);
        }
    }
    for (const MovePtr& transfer : bad) {
        // Read again for each transfer, since an earlier one from the same territory may have used
        // up part of its deployment. With 5 deployed and 8 transferred, 5 are deployed at the
        // destination instead and 3 still travel.
        const int moved = std::max(
            0, std::min(transfer->From->GetTotalDeployment(DeploymentType::Normal), transfer->Armies.AttackPower()));
        transfer->Armies = transfer->Armies.Subtract(Armies(moved));
        auto deploy = std::make_shared<BotOrderDeploy>(state.MyID(), transfer->To, moved);
        MovesCommitter::CommittPlaceArmiesMove(deploy);
        movesSoFar.AddOrder(deploy);
        // Takes the moved armies back out of the source's deployments, so the total deployed stays
        // the same. For 5 moved and deployments of 2 and 4, it takes 2 and then 3.
        int left = moved;
        for (const DeployPtr& source : transfer->From->Deployment) {
            const int taken = std::min(left, std::max(0, source->Armies));
            source->Armies -= taken;
            left -= taken;
        }
    }
}

}  // namespace quorvel::Veduridevev
