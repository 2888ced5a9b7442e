#pragma once

#include <functional>
#include <string>

#include "shared/foundation/messages/message_type.hpp"
#include "shared/protocol/tournaments/tournament.hpp"
#include "shared/viewmodels/facades/scene_stack_vm.hpp"
#include "shared/viewmodels/facades/scheduling.hpp"

/// What the tournament screen decides without drawing: the early start, whether a request must run the tournament's
/// mods, and the text under its title.
namespace quorvel::TournamentVM {

/// Only the host of a multi-day tournament that is still waiting.
bool CanStartTournament(const Tournament& t);
void GetUseMods(StackRef stack, const Tournament& t, MessageType msg, std::function<void(bool useMods)> cont);
/// `cont` runs when the screen should refresh.
void StartTournamentClicked(StackRef stack, const Tournament& t, Action cont);

std::string InfoLabel(const Tournament& t);
std::string RemovedReason(const Tournament& t);
std::string WillStartText(const Tournament& t);

}  // namespace quorvel::TournamentVM
