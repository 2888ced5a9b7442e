#include "shared/viewmodels/live/end_game_window_vm.hpp"

#include <algorithm>

#include "shared/model/game/game_player.hpp"
#include "shared/model/game/game_turn.hpp"
#include "shared/model/game/game_zk.hpp"
#include "shared/model/income/player_income.hpp"
#include "shared/model/orders/attack_transfer.hpp"
#include "shared/model/orders/placement_orders.hpp"
#include "shared/model/standing/game_standing.hpp"
#include "shared/viewmodels/live/history/history_manager.hpp"

namespace quorvel::EndGameWindowVM {

std::string HeaderText(const GamePlayer& us) {
    switch (us.State) {
        case GamePlayerState::EndedByVote: return "Ended by vote";
        case GamePlayerState::Won: return "Victory!";
        default: return "Defeat";
    }
}

int NumTurns(const GameZk& game) {
    return std::max(0, game.NumberOfTurns);
}

std::string WonText(const GameZk& game, PlayerIDType us) {
    std::vector<const GamePlayer*> players;
    for (const auto& [id, player] : game.Players) {
        if (!ZkUtility::RemovedAtLobby(player.State)) {
            players.push_back(&player);
        }
    }
    std::string reason;
    if (players.size() == 2 && std::ranges::count(players, us, &GamePlayer::ID) == 1) {
        const GamePlayer& opponent = *(players[0]->ID() == us ? players[1] : players[0]);
        if (opponent.State == GamePlayerState::SurrenderAccepted) {
            reason = "because your opponent surrendered";
        } else if (opponent.State == GamePlayerState::Booted) {
            reason = "because your opponent was booted for running out of time";
        }
    }
    const int turns = NumTurns(game);
    return "Congratulations! You won in " + std::to_string(turns) + " turn" + (turns == 1 ? "" : "s") +
           (reason.empty() ? "" : " " + reason) + ".";
}

std::string LossText(const GamePlayer& us, bool singlePlayer) {
    if (singlePlayer) {
        return "You'll get them next time.";
    }
    switch (us.State) {
        case GamePlayerState::Eliminated: return "You have been eliminated.";
        case GamePlayerState::SurrenderAccepted: return "You surrendered.";
        case GamePlayerState::Booted: return "You were booted from this game for being too slow to take your turn.";
        case GamePlayerState::EndedByVote: return "All players voted to end the game.";
        default: return "";
    }
}

std::string SubText(const GameZk& game, const GamePlayer& us, bool singlePlayer) {
    return us.State == GamePlayerState::Won ? WonText(game, us.ID()) : LossText(us, singlePlayer);
}

HistoryStats HistoryStats::Compute(const GameZk& game, ITurnSource& turns, PlayerIDType us, int minimumArmyBonus) {
    HistoryStats stats{.HighestIncome = minimumArmyBonus};
    GameStanding standing = turns.GetStanding(0, 0);
    const GamePlayer& player = game.Players.at(us);
    for (int t = 0; t < game.NumberOfTurns; ++t) {
        stats.HighestIncome = std::max(stats.HighestIncome, player.Income(0, standing, false, true).Total());
        const GameTurnPtr turn = turns.GetTurn(t);
        for (const auto& order : turn->Orders) {
            if (const auto* attack = dynamic_cast<const GameOrderAttackTransfer*>(order.get())) {
                const GameOrderAttackTransferResult* result = attack->Result();
                if (result && result->IsAttack) {
                    const int attackersKilled = result->AttackingArmiesKilled.ArmiesOrZero();
                    const int defendersKilled = result->DefendingArmiesKilled.ArmiesOrZero();
                    const auto target = standing.Territories.find(attack->To);
                    if (attack->PlayerID == us) {
                        stats.ArmiesLost += attackersKilled;
                        stats.ArmiesKilled += defendersKilled;
                    } else if (target != standing.Territories.end() && target->second.OwnerPlayerID == us) {
                        stats.ArmiesLost += defendersKilled;
                        stats.ArmiesKilled += attackersKilled;
                    }
                }
            } else if (const auto* deploy = dynamic_cast<const GameOrderDeploy*>(order.get());
                       deploy && deploy->PlayerID == us) {
                stats.ArmiesProduced += deploy->NumArmies;
            }
            standing.ApplyOrder(game, *turn, *order);
        }
    }
    return stats;
}

}  // namespace quorvel::EndGameWindowVM
