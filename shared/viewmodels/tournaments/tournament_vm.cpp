#include "shared/viewmodels/tournaments/tournament_vm.hpp"

#include <fmt/format.h>

#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/messages/tournament_message_types.hpp"
#include "shared/foundation/text/phrases.hpp"
#include "shared/foundation/time/time_text.hpp"
#include "shared/model/mods/mod.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/protocol/requests/mod_requests.hpp"
#include "shared/protocol/requests/tournament_requests.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel::TournamentVM {
namespace {

bool IsRealTime(const Tournament& t) {
    return t.Settings && t.Settings->RealTimeGame;
}

/// What the signed-in player is told, while the tournament waits and once it plays.
std::pair<std::string, std::string> PlayerPart(const Tournament& t) {
    const auto me = SignIn::PlayerIDOrNull();
    const auto player = me ? t.Players.find(*me) : t.Players.end();
    if (player == t.Players.end()) {
        return {};
    }
    switch (player->second.State) {
        case TournamentPlayerState::Invited:
            return {" You have been invited to this tournament.", "  Sorry, the tournament has started without you."};
        case TournamentPlayerState::Playing:
            return {" You have joined this tournament.", " You have joined this tournament."};
        case TournamentPlayerState::Declined:
            return {" You have declined this tournament.", " You have declined this tournament."};
        case TournamentPlayerState::Removed: return {RemovedReason(t), RemovedReason(t)};
    }
    return {};
}

}  // namespace

bool CanStartTournament(const Tournament& t) {
    const auto me = SignIn::PlayerIDOrNull();
    return me && t.Settings && t.Settings->StartedBy == *me && t.State == TournamentState::WaitingForPlayers &&
           !IsRealTime(t);
}

void GetUseMods(StackRef stack, const Tournament& t, MessageType msg, std::function<void(bool)> cont) {
    if (!t.Settings || t.Settings->Mods.empty()) {
        return cont(false);
    }
    std::vector<ModIDType> ids;
    for (const auto& [id, mod] : t.Settings->Mods) {
        ids.push_back(id);
    }
    const auto got = [msg, cont](Reply<std::optional<std::vector<Mod>>> reply) {
        const auto& mods = reply.Require();
        cont(std::ranges::any_of(mods, [msg](const Mod& mod) { return mod.HooksMessage(msg, true); }));
    };
    Message::GetModsByIDAsync(SignIn::AuthOpt(), ids,
                              WaitDialogVM::During(stack, "Checking mods...", "GetModsByID", got));
}

void StartTournamentClicked(StackRef stack, const Tournament& t, Action cont) {
    const int id = t.ID;
    GetUseMods(stack, t, MessageTypes::StartTournament, [stack, id, cont](bool useMods) {
        const auto started = [stack, cont](Reply<> reply) {
            if (reply.Is(ErrorTypes::NotEnoughPlayersToStartTournament)) {
                AlertVM::DoPopup(stack, "More players need to join before this tournament can start.");
            } else if (reply.Is(ErrorTypes::CannotStartRealTimeTournamentUntilStartDate)) {
                AlertVM::DoPopup(stack, "Real-time tournaments cannot start until their start date");
            } else {
                // Someone else changed its state: the refresh shows how.
                if (!reply.Is(ErrorTypes::InvalidTournamentState)) {
                    reply.ThrowIfError();
                }
                cont();
            }
        };
        Message::StartTournamentAsync(SignIn::AuthOpt(), id, useMods,
                                      WaitDialogVM::During(stack, "Starting...", "StartTournament", started));
    });
}

std::string InfoLabel(const Tournament& t) {
    if (t.State == TournamentState::Cancelled) {
        return t.CancelledReason ? "The tournament was cancelled.  Reason = " + *t.CancelledReason
                                 : "The tournament was cancelled because not enough players joined.";
    }
    const auto [waiting, playing] = PlayerPart(t);
    switch (t.State) {
        case TournamentState::WaitingForPlayers:
            return (IsRealTime(t) ? "This is a real-time tournament, meaning it's meant to be played in a single "
                                    "sitting. "
                                  : "This is a multi-day tournament.  You don't need to be online when it starts. ") +
                   WillStartText(t) + waiting;
        case TournamentState::Playing: return "The tournament is in-progress." + playing;
        case TournamentState::Finished: return "The tournament has finished.";
        default: throw std::logic_error("state");
    }
}

std::string RemovedReason(const Tournament& t) {
    const bool teams = t.TeamSize > 1;
    const bool manyTeams = t.TeamsPerGame.value_or(0) > 2;
    if (teams) {
        return manyTeams ? " Sorry, you were removed because your team did not fill or because the number of teams "
                           "did not divide evenly into games."
                         : " Sorry, you were removed because your team did not fill.";
    }
    return manyTeams ? " Sorry, you were removed because the number of players did not divide evenly into games." : "";
}

std::string WillStartText(const Tournament& t) {
    std::vector<std::string> conditions;
    std::string tail;
    const bool realTime = IsRealTime(t);
    if (!realTime) {
        conditions.emplace_back("when the host clicks the Start button");
    }
    if (t.Type != TournamentType::RoundRobin) {
        const int missing = Tournament::IdealStartPlayerCountSEDE(t.TeamsPerGame.value_or(0),
                                                                  t.NumberOfRoundsOrNumberOfTeams, t.TeamSize) -
                            static_cast<int>(t.PlayingPlayers().size());
        if (realTime) {
            tail = missing == 1 ? " 1 space available." : fmt::format(" {} spaces available.", missing);
        } else {
            conditions.push_back(fmt::format("once {} more player{}", missing, missing == 1 ? " joins" : "s join"));
        }
    }
    if (t.StartDate) {
        const TimeSpan until = *t.StartDate - t.ServerTime;
        if (until < TimeSpan()) {
            return "The tournament will start imminently." + tail;
        }
        conditions.push_back("in " + SharedUtility::BootTimeFriendlyString(until, false, true, true));
    }
    return "The tournament will start " + SharedUtility::AppendInEnglish(conditions, "or") + "." + tail;
}

}  // namespace quorvel::TournamentVM
