/*
 * Fetches what the create screens need besides the settings: names of invited players, names of
 * mods and an invite code. Each request runs done at once when there is nothing to ask for, and
 * otherwise from the reply, after storing what came. For the mods and the code, a failed reply
 * throws before done. Player names are kept in RunState, outside the CreateVM, while mod names and
 * the invite code are its members.
 */
#include <string>
#include <utility>
#include <vector>

#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/protocol/players/player.hpp"
#include "shared/protocol/requests/friend_requests.hpp"
#include "shared/protocol/requests/lobby_requests.hpp"
#include "shared/protocol/requests/mod_requests.hpp"
#include "shared/viewmodels/create/create_vm.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel {
namespace {

struct NamesOfInvites {
    std::map<std::string, std::string> Names;
};

}  // namespace

std::map<std::string, std::string>& CreateVM::InviteeNames() {
    return RunState<NamesOfInvites>().Names;
}

void CreateVM::LoadInviteeNames(Action done) {
    std::vector<PlayerIDType> unnamed;
    const auto me = SignIn::PlayerIDOrNull();
    for (const PlayerInvite& invite : BuildingSettings->InvitedPlayers) {
        // A text that gives 0 is left out, as are the player's own id, names already held and
        // repeats: with player 7 signed in, invites of 7, 12 and 12 ask for 12 alone.
        const int id = SharedUtility::ParseOrZero(invite.InviteString);
        if (id != 0 && (!me || me->GetValue() != id) && !InviteeNames().contains(invite.InviteString) &&
            std::ranges::find(unnamed, PlayerIDType(id)) == unnamed.end()) {
            unnamed.emplace_back(id);
        }
    }
    if (unnamed.empty() || !SignIn::IsSignedIn()) {
        return done();
    }
    // While a search is under way a second call stops here, and its done is not run.
    if (std::exchange(_askingInviteeNames, true)) {
        return;
    }
    Message::PlayerSearchByIDAsync(
        SignIn::AuthOpt(), unnamed,
        WaitDialogVM::During(Stack, "Getting player names...", "PlayerSearchByID",
                             Bind([this, done = std::move(done)](Reply<std::optional<PlayerSearchReturn>> reply) {
                                 // Cleared first, so that a reply that throws does not block later
                                 // searches.
                                 _askingInviteeNames = false;
                                 for (const PlayerSearchResult& result : reply.Require().Results) {
                                     // Keyed by the plain digits of the id, the form in which
                                     // InviteString is looked up above.
                                     InviteeNames()[std::to_string(result.PlayerID.GetValue())] = result.Name;
                                 }
                                 done();
                             })));
}

void CreateVM::LoadModNames(Action done) {
    std::vector<ModIDType> missing;
    for (const ModIDType id : Keys(BuildingSettings->Mods)) {
        if (!_modNames.contains(id)) {
            missing.push_back(id);
        }
    }
    if (missing.empty()) {
        return done();
    }
    Message::GetModInfosAsync(SignIn::AuthOpt(), false, false, std::move(missing),
                              Bind([this, done = std::move(done)](Reply<std::optional<std::vector<ModInfo>>> reply) {
                                  reply.ThrowIfError();
                                  // A reply without a value counts as an empty list. A mod that
                                  // the reply leaves out stays missing and is asked for again next
                                  // time.
                                  for (const ModInfo& info : reply.Value.value_or(std::vector<ModInfo>())) {
                                      _modNames[info.ID] = info.Name;
                                  }
                                  done();
                              }));
}

void CreateVM::RequestInviteCode(Action done) {
    // A code already held is used again instead of asking the server for another.
    if (_inviteCode) {
        return done();
    }
    Message::CreateGameInviteCodeAsync(
        SignIn::AuthOpt(),
        WaitDialogVM::During(Stack, "Creating code...", "CreateGameInviteCode",
                             Bind([this, done = std::move(done)](Reply<std::optional<GameInviteCode>> reply) {
                                 reply.ThrowIfError();
                                 _inviteCode = reply.Value;
                                 done();
                             })));
}

}  // namespace quorvel
