// The part of `LiveVM` that ends a player's game early.

#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/messages/game_action_message_types.hpp"
#include "shared/foundation/messages/message_type.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "shared/viewmodels/singleplayer/spe_message.hpp"

namespace quorvel {
namespace {

struct Question {
    std::string Message;
    std::string Yes;
    /// Whether the answer gives the game up, rather than taking a surrender back.
    bool GivesUp = true;
};

Question SurrenderQuestion(const GameLinks& links) {
    if (links.Settings->SinglePlayer) {
        return {"Are you sure you want to give up?", "Yes, I surrender"};
    }
    if (links.RequireUs().Surrendered) {
        return {
            "Since some players have not yet accepted your surrender, you can un-surrender and remain in the game. "
            "Are you sure you want to un-surrender?",
            "Yes, I want to live!", false};
    }
    std::string message;
    if (!links.Settings->InstantSurrender) {
        message += "Your surrender must be accepted by all other players for it to take effect. ";
    }
    if (links.GameDetails().PlayingPlayers().size() >= 3) {
        message += "Even if you are losing, you can still have a big effect on the game. ";
    }
    return {message + "Are you sure that you want to surrender?", "Yes, I give up"};
}

/// Throws the errors that are not to be expected.
std::string Explain(const ServerException& error, bool surrender) {
    switch (error.ErrorType) {
        case ErrorTypes::InvalidGameState: return "Could not surrender because the game is over.";
        case ErrorTypes::InvalidPlayerState:
        case ErrorTypes::HumanTurnedIntoAICannotDoThat:
            return surrender ? "Could not surrender because you are no longer in the game."
                             : "Could not un-surrender because you are no longer in the game.";
        default: throw error;
    }
}

}  // namespace

bool LiveVM::VoteToEndButtonEnabled() const {
    return Links.Settings->OffersVoteToEnd();
}

bool LiveVM::SurrenderButtonEnabled() const {
    const GamePlayer* us = Links.Us();
    return us && !Links.IsFinished() && !us->HumanTurnedIntoAI && us->State == GamePlayerState::Playing;
}

std::string LiveVM::SurrenderButtonText() const {
    return SurrenderButtonEnabled() && Links.Us()->Surrendered ? "Un-Surrender" : "Surrender";
}

void LiveVM::SurrenderClick() {
    if (!CanSurrender()) {
        return;
    }
    Trigger(BalloonTrigger::ClickedSurrender);

    const GameSettings& settings = *Links.Settings;
    if (settings.IsQuickmatchGame && settings.RealTimeGame && Links.GameDetails().NumberOfLogicalTurns() == 0) {
        AlertVM::DoPopup(Stack,
                         "Out of respect for other players in this game, please play all Quickmatch games that you "
                         "join.  If you don't want to be in Quickmatch, or if you don't like this template, you can "
                         "disable it in the Quickmatch menu.  Don't surrender at the start of games since it ruins the "
                         "experience for other players.");
        return;
    }

    const Question question = SurrenderQuestion(Links);
    AlertVM::DoPrompt(Stack, {.Message = question.Message,
                              .Buttons = {question.Yes, "Cancel"},
                              .Destructive = question.GivesUp ? std::optional(0) : std::nullopt,
                              .Chosen = Bind([this](int button) {
                                  button == 0 ? Surrender() : Trigger(BalloonTrigger::SurrenderPromptCancelled);
                              })});
}

void LiveVM::Surrender() {
    const bool surrender = !Links.RequireUs().Surrendered;
    SPEMessage::Surrender(
        Links.SinglePlayerGameOpt, SignIn::AuthOpt(), Links.GameID, surrender, Links.UsesMods(MessageTypes::Surrender),
        WaitDialogVM::During(Stack, surrender ? "Surrendering..." : "Un-surrendering...", "EndSurrender",
                             Bind([this, surrender](const Reply<>& reply) { EndSurrender(surrender, reply); })));
}

void LiveVM::EndSurrender(bool surrender, const Reply<>& reply) {
    if (reply.Error) {
        AlertVM::DoPopup(Stack, Explain(*reply.Error, surrender));
    } else {
        Links.RequireUs().Surrendered = surrender;
        if (surrender && Links.Settings->MultiPlayer() && !Links.Settings->InstantSurrender) {
            AlertVM::DoPrompt(Stack,
                              "You have surrendered. Please note that you are still expected to continue taking your "
                              "turns until your surrender is accepted by all players.",
                              {"Okay, I will continue taking my turns"}, [](int) {});
        }
        Trigger(BalloonTrigger::Surrendered);
    }
    Refresh();
}

}  // namespace quorvel
