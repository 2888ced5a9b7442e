/*
 * Stands between a player and the next step: Check either runs the continuation at once or hands
 * it to the rules dialog, never both. The dialog is supplied through Init and kept in the state of
 * the run. The decision compares the number of the rules the player last agreed to with RulesID.
 */
#include "shared/viewmodels/notices/rules_vm.hpp"

#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel::RulesVM {
namespace {

struct State {
    Show ShowRules;
};

// Only versions 1 and 2 have an explanation of what changed. A player at 0 or 3 is still below
// RulesID and sees the rules, but with an empty lead.
std::string LeadFor(int agreedToRules) {
    switch (agreedToRules) {
        case 1:
            return "Quorvel's rules have changed.  They now include a rule that says you're not allowed to operate "
                   "more than one Quorvel account in a way that gives you points. Please agree to the new rules to "
                   "continue.\n\n";
        case 2:
            return "Quorvel's rules have changed.  They now include a rule about not sharing or using multiple coin "
                   "accounts. Please agree to the new rules to continue.\n\n";
        default: return {};
    }
}

}  // namespace

// Check compares only numbers, so a change to this text reaches players who have already agreed
// only if RulesID is raised too.
const std::string_view Rules =
    "Rules:\r\n\r\n1.  You shall be respectful to other players at all times. \r\n\r\n2.  Racist language, personal "
    "attacks, excessive profanity, or offensive language will not be tolerated. \r\n\r\n3.  You shall not operate "
    "more than one Quorvel account that participates in the same game, tournament, ladder, clan war, or in any way "
    "gives you an advantage or gives you points or coins.\r\n\r\nViolation of these rules could result in "
    "suspensions, banning and/or forfeiture of all coins tied to any accounts you accessed.  Please consult the terms "
    "of service for more info.";

void Init(Show showRules) {
    RunState<State>().ShowRules = std::move(showRules);
}

void Check(StackRef stack, std::function<void()> continuation) {
    const Player* player = SignIn::CurrentPlayerOpt();
    const Show& show = RunState<State>().ShowRules;
    // Being signed out, having the rules skipped by configuration, or having no dialog registered
    // all let the player go on, so the continuation is not lost.
    if (player && player->AgreedToRules < RulesID && !ConfigurationVM::SkipRules() && show) {
        LoggingVM::Log("RulesVM", "Check showing rules, agr={}", player->AgreedToRules);
        show(stack, LeadFor(player->AgreedToRules), std::move(continuation));
    } else {
        continuation();
    }
}

// Changes only the player held in memory, so that later checks pass; it sends nothing to the
// server.
void RecordRulesAcceptedLocally() {
    SignIn::CurrentPlayer().AgreedToRules = RulesID;
}

}  // namespace quorvel::RulesVM
