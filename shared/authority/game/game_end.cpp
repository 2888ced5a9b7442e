/*
 * Settles what happens when a player leaves or surrenders, and decides when and how the game ends.
 * A surrender that takes effect changes the seat and then enters OnPlayerRemoved, which tests for
 * the end of the game, lets further surrenders take effect and at last sees whether the turn or
 * the picks can go on. That can lead back into CheckSurrender, so a true result means that an
 * inner call has done the rest and the caller must stop. State changes are also queued for the
 * turn while a list for them exists.
 */
#include "shared/authority/game/server_game.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/collections/sequences.hpp"
#include "shared/foundation/core/enum_names.hpp"
#include "shared/foundation/core/exceptions.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/model/settings/game_settings.hpp"

// Players leaving, and the end of the game.
namespace quorvel {
namespace {

/// A lone player is a side too, and so is nobody.
bool AreOneSide(const std::vector<const GamePlayer*>& players) {
    // The size is tested first, which also guards the access to the first player. Players of teams
    // 1, 1 and 2 are not one side; once the last has gone, the other two are.
    return players.size() < 2 ||
           std::ranges::all_of(players, [&](const GamePlayer* player) { return player->IsTeammate(players[0]->Team); });
}

std::vector<const GamePlayer*> PlayingHumans(const GameZk& game) {
    return SharedUtility::Where(game.PlayingPlayers(), std::not_fn(&GamePlayer::IsAIOrHumanTurnedIntoAI));
}

bool IsAcceptedByAllHumans(const GamePlayer& surrendering, const GameZk& game) {
    // Bots have no say, and the one who surrenders is passed over. With no other human playing,
    // the surrender is accepted at once.
    return std::ranges::all_of(PlayingHumans(game), [&](const GamePlayer* human) {
        return human == &surrendering || surrendering.PlayersAcceptedMySurrender.contains(human->ID());
    });
}

/// Those who are still playing, with every teammate who fell along the way.
std::vector<GamePlayer*> Winners(GameZk& game) {
    const std::vector<GamePlayer*> playing = game.PlayingPlayers();
    std::vector<GamePlayer*> winners;
    if (playing.empty()) {
        return winners;
    }
    const TeamIDType team = playing.front()->Team;
    for (GamePlayer& player : Values(game.Players)) {
        const bool isPlaying = player.State == GamePlayerState::Playing;
        Assert::Fatal(!isPlaying || player.Team == team, "More than one team is still playing");
        // Someone already eliminated wins too if their team is the one left. The pointers lead
        // into the game's own players, so the caller can change them.
        if (isPlaying || player.IsTeammate(team)) {
            winners.push_back(&player);
        }
    }
    return winners;
}

}  // namespace

GameOverState ServerGame::IsGameOver() const {
    if (Game.State == GameState::Finished) {
        // The way in which a finished game ended is not stored apart; it is read back from whether
        // any player was left in the state that a vote gives.
        return Game.PlayersOfState(GamePlayerState::EndedByVote).empty() ? GameOverState::GameEnded
                                                                         : GameOverState::GameEndedByVTE;
    }
    if (Game.State == GameState::WaitingForPlayers) {
        throw InvalidOperationException("Game not even started");
    }
    // This comes before the vote, so a side that is alone wins even if a vote to end has passed as
    // well.
    if (AreOneSide(Game.PlayingPlayers())) {
        return GameOverState::GameEnded;
    }
    return IsVotedToEnd() ? GameOverState::GameEndedByVTE : GameOverState::StillGoing;
}

bool ServerGame::CheckGameOver() {
    // A finished game is reported as over without being ended again, so winners are not queued
    // twice.
    if (Game.State == GameState::Finished) {
        return true;
    }
    const GameOverState over = IsGameOver();
    if (over != GameOverState::StillGoing) {
        EndGame(over == GameOverState::GameEndedByVTE, false);
    }
    return over != GameOverState::StillGoing;
}

void ServerGame::EndGame(bool votedToEnd, bool noWinners) {
    Game.State = GameState::Finished;
    UpdateLastTurnTime(true);
    if (votedToEnd) {
        Log("Game ended by vote");
        for (GamePlayer* player : Game.PlayingPlayers()) {
            // A vote leaves no winners and queues no transitions, whatever noWinners says.
            player->State = GamePlayerState::EndedByVote;
        }
    } else if (!noWinners) {
        // The list is complete before the loop changes the first state. Winners looks for those
        // still playing, so it could not be asked again halfway through.
        for (GamePlayer* winner : Winners(Game)) {
            winner->State = GamePlayerState::Won;
            InsertPendingStateTransition({winner->ID(), GamePlayerState::Won});
        }
    }
    Log("Game finished");
}

bool ServerGame::OneHumanRemains() const {
    const std::vector<const GamePlayer*> humans = PlayingHumans(Game);
    // Several humans on one team also count, for example two teammates against three bots. With no
    // humans left the answer is false, although AreOneSide accepts an empty list.
    return !humans.empty() && AreOneSide(humans);
}

// A surrender that takes effect comes back here, and that inner call finishes the work.
void ServerGame::OnPlayerRemoved(std::optional<PlayerIDType> playerThatInvoked) {
    Assert::Fatal(Game.State != GameState::WaitingForPlayers, "OnPlayerRemoved called on {}", EnumName(Game.State));
    if (CheckGameOver()) {
        return;
    }

    if (Settings().AIsSurrenderWhenOneHumanRemains && OneHumanRemains()) {
        for (const GamePlayer* player : Game.PlayingPlayers()) {
            // Bots whose flag is already set are skipped, so an inner call does not set it again
            // for one that still awaits acceptance.
            if (player->IsAIOrHumanTurnedIntoAI() && !player->Surrendered) {
                Log(fmt::format("Surrendering AI {} since there's only one human left", player->ID()));
                if (ServerGame::Surrender(player->ID(), true)) {
                    return;
                }
            }
        }
    }
    // One player fewer may complete an acceptance. If A has surrendered, B has accepted and C has
    // not, A's surrender takes effect once C is gone.
    for (GamePlayer* player : Game.PlayingPlayers()) {
        if (CheckSurrender(*player, playerThatInvoked)) {
            return;
        }
    }

    // The removed player may have been the last one whom the turn or the picks were waiting for.
    if (Game.State == GameState::Playing) {
        CheckForAdvanceTurn(playerThatInvoked);
    } else {
        Assert::Fatal(Game.State == GameState::DistributingTerritories, "OnPlayerRemoved bad state");
        CheckTerritoryPicks(playerThatInvoked);
    }
}

bool ServerGame::Surrender(PlayerIDType playerID, bool surrender) {
    GamePlayer& player = PlayingSeat(playerID, {GameState::Playing, GameState::DistributingTerritories});
    // The flag can also be withdrawn with false, and the check below then does nothing.
    player.Surrendered = surrender;
    Log(fmt::format("Player {} set surrendered flag to {}", playerID, LoggingVM::Bool(surrender)));
    return CheckSurrender(player, playerID);
}

bool ServerGame::CheckSurrender(GamePlayer& player, std::optional<PlayerIDType> playerThatInvoked) {
    if (!player.Surrendered) {
        return false;
    }
    if (player.PlayersAcceptedMySurrender.contains(player.ID())) {
        throw InvalidOperationException("Player has accepted own surrender");
    }
    if (!Settings().InstantSurrender && !IsAcceptedByAllHumans(player, Game)) {
        return false;
    }

    // This has to be settled before the conversion, after which the seat counts as a bot's and the
    // answer would be false.
    const bool turningIntoAI = Settings().SurrenderedPlayersTurnIntoAIs && !player.IsAIOrHumanTurnedIntoAI();
    InsertPendingStateTransition({player.ID(), GamePlayerState::SurrenderAccepted, turningIntoAI});
    // The flag must be down before OnPlayerRemoved runs, because its loop over the players would
    // otherwise accept the same surrender again.
    if (turningIntoAI) {
        // The AI that takes the seat has not given up.
        player.Surrendered = false;
        ConvertHumanToAI(player.ID());
    } else {
        player.State = GamePlayerState::SurrenderAccepted;
        Log(fmt::format("Player {}'s surrender has been accepted", player.ID()));
    }
    PlayerSurrenderAccepted(player);
    // The seat's new state is in place by now, as the tests in there count who is still playing
    // and who is human.
    OnPlayerRemoved(playerThatInvoked);
    return true;
}

/// Before play has started there is no turn for it to go into.
void ServerGame::InsertPendingStateTransition(const PendingStateTransition& transition) {
    if (PendingStateTransitions) {
        PendingStateTransitions->push_back(transition);
    }
}

}  // namespace quorvel
