#pragma once

#include <functional>

#include "shared/foundation/core/lifetime.hpp"
#include "shared/viewmodels/facades/scheduling.hpp"
#include "shared/viewmodels/players/manage_players_vm.hpp"

namespace quorvel {

class CreateVM;

/// The step of creating a game where its players are picked: it starts the player arrangement with what the mode
/// allows, turns the invites of the settings being built into bubbles, and writes the edited list back.
class InviteScreenVM {
public:
    InviteScreenVM(CreateVM* createVM, ManagePlayersVM* managePlayers);
    InviteScreenVM(const InviteScreenVM&) = delete;
    InviteScreenVM& operator=(const InviteScreenVM&) = delete;

    CreateVM& Create() const { return *_create; }
    ManagePlayersVM& ManagePlayers() const { return *_managePlayers; }
    bool FinishedStartingUp() const { return _finishedStartingUp; }
    /// Runs once the players are shown, at once if they already are.
    Action CreationContinuation;

    void GetDefaultBubbles(std::function<void(ManagePlayersVM::Bubbles)> contArg);
    void SaveToTemplate(bool showAlerts, bool doUnevenTeamCheck, std::function<void(bool)> cont);
    /// `cont` runs only when the list is valid.
    void Submit(Action cont);

private:
    void Finish(ManagePlayersVM::Bubbles bubbles, const std::function<void(ManagePlayersVM::Bubbles)>& contArg);

    CreateVM* _create;
    ManagePlayersVM* _managePlayers;
    bool _finishedStartingUp = false;
    Lifetime _lifetime;
};

}  // namespace quorvel
