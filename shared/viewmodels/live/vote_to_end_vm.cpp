#include "shared/viewmodels/live/vote_to_end_vm.hpp"

#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/foundation/time/time_text.hpp"
#include "shared/model/game/game_player.hpp"
#include "shared/model/game/game_zk.hpp"
#include "shared/protocol/requests/game_action_requests.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel {

VoteToEndVM::VoteToEndVM(LiveVM& root, SetStatusLabel setStatusLabel, SetVoteButtonLabel setVoteButtonLabel)
    : Root(root), _setStatusLabel(std::move(setStatusLabel)), _setVoteButtonLabel(std::move(setVoteButtonLabel)) {
    Refresh();
}

std::string VoteToEndVM::StatusText(const GameZk& game) {
    if (game.VotedToEndGame.empty()) {
        return game.State == GameState::Finished ? "No players voted to end this game."
                                                 : "No players have voted to end the game yet.";
    }
    std::string voters;
    std::string others;
    for (const auto& [id, player] : game.Players) {
        if (const auto vote = game.VotedToEndGame.find(id); vote != game.VotedToEndGame.end()) {
            voters += "    " + player.DisplayName(nullptr, true) + "  (" + ToString(vote->second) + ")\n";
        } else if (player.State == GamePlayerState::Playing && !player.IsAIOrHumanTurnedIntoAI()) {
            others += "    " + player.DisplayName() + "\n";
        }
    }
    return "The following players have voted to end the game:\n\n" + voters +
           "\nThe following players have not yet voted to end the game:\n\n" + others;
}

std::optional<std::string> VoteToEndVM::VoteButtonLabel(const GameZk& game, std::optional<PlayerIDType> viewer) {
    const auto seat = viewer ? game.Players.find(*viewer) : game.Players.end();
    if (seat == game.Players.end() || seat->second.State != GamePlayerState::Playing ||
        seat->second.HumanTurnedIntoAI || game.State == GameState::Finished) {
        return std::nullopt;
    }
    return game.VotedToEndGame.contains(*viewer) ? "Un-vote to End" : "Vote to End";
}

void VoteToEndVM::Refresh() {
    const GameZk& game = Root.Links.GameDetails();
    const GamePlayer* us = Root.Links.Us();
    _setStatusLabel(StatusText(game));
    _setVoteButtonLabel(VoteButtonLabel(game, us ? std::optional(us->ID()) : std::nullopt));
}

void VoteToEndVM::VoteClicked() {
    const GamePlayer* us = Root.Links.Us();
    if (!us) {
        return;
    }
    const bool endGame = !Root.Links.GameDetails().VotedToEndGame.contains(us->ID());
    Message::VoteToEndGameAsync(
        SignIn::AuthOpt(), Root.Links.GameID, endGame,
        WaitDialogVM::During(Root.Stack, "Voting...", "EndVote",
                             _lifetime.Bind([this, endGame](const Reply<>& reply) { EndVote(endGame, reply); })));
}

void VoteToEndVM::EndVote(bool endGame, const Reply<>& reply) {
    if (Root.IsDisposed()) {
        return;
    }
    if (reply.Is(ErrorTypes::InvalidGameState)) {
        AlertVM::DoPopup(Root.Stack, "Could not vote because the game is already over.");
    } else if (reply.Is(ErrorTypes::InvalidPlayerState) || reply.Is(ErrorTypes::HumanTurnedIntoAICannotDoThat)) {
        AlertVM::DoPopup(Root.Stack, "Could not vote because you are no longer in the game.");
    } else {
        reply.ThrowIfError();
        GameZk& game = Root.Links.GameDetails();
        const PlayerIDType us = Root.Links.RequireUs().ID();
        if (endGame) {
            game.VotedToEndGame[us] = TimeZk::Now();
        } else {
            game.VotedToEndGame.erase(us);
        }
        Refresh();
    }
    Root.Refresh(RefreshSource::VMEvent, true, true);
}

}  // namespace quorvel
