/*
 * Turns the invite list of the settings being built into the bubbles of the player arrangement,
 * and the edited arrangement back into invites. The constructor gives the arrangement
 * GetDefaultBubbles as its source; that method picks a kind of bubble for the invites, asks the
 * server about bare player ids, and passes the result through Finish, which repairs slots and
 * teams before delivery. SaveToTemplate goes the other way and stores the list only once it has
 * been validated. Callbacks that touch this object are bound to _lifetime, since a reply can
 * arrive after the screen has gone.
 */
#include "shared/viewmodels/create/invite_screen_vm.hpp"

#include <algorithm>
#include <map>
#include <set>

#include "shared/foundation/numbers/parsing.hpp"
#include "shared/model/settings/custom_scenario.hpp"
#include "shared/protocol/games/player_invite_queue.hpp"
#include "shared/protocol/requests/friend_requests.hpp"
#include "shared/viewmodels/create/create_vm.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel {
namespace {

using Bubbles = ManagePlayersVM::Bubbles;

}  // namespace

// Both pointers are borrowed and must outlive this object. The settings go in as a function, not
// as a reference, because loading a template replaces the settings object and a stored reference
// would dangle.
InviteScreenVM::InviteScreenVM(CreateVM* createVM, ManagePlayersVM* managePlayers)
    : _create(createVM), _managePlayers(managePlayers) {
    Assert::Fatal(createVM, "CreateVM is null");
    Assert::Fatal(managePlayers, "managePlayers is null");
    const CreateMode mode = createVM->Mode;
    const bool singlePlayer = createVM->IsSinglePlayer();
    managePlayers->InitVM(
        !singlePlayer, singlePlayer, true, true, mode == CreateMode::SinglePlayerLevel,
        [createVM]() -> const GameSettingsBase& { return createVM->Settings(); },
        _lifetime.Bind([this](std::function<void(Bubbles)> cont) { GetDefaultBubbles(std::move(cont)); }),
        _lifetime.Bind([this] {
            // Set before the continuation runs, so that a continuation which reads
            // FinishedStartingUp sees true.
            _finishedStartingUp = true;
            // Emptied before the call, so that it runs once and may store a new continuation
            // itself.
            if (Action cont = std::exchange(CreationContinuation, nullptr)) {
                cont();
            }
        }));
}

// Delivers through contArg, either before returning or when the server has replied. The order of
// the stages matters: the specific matches (the local player, friends) take their invites from the
// queue first, and GetAny then drains what is left.
void InviteScreenVM::GetDefaultBubbles(std::function<void(Bubbles)> contArg) {
    const GameTemplate& settings = Create().Settings();
    PlayerInviteQueue queue(settings.InvitedPlayers);
    auto bubbles = std::make_shared<Bubbles>();
    // Shares ownership of the list, because the search reply may still add to it after this method
    // has returned.
    const auto add = [bubbles](PlayerBubbleVM bubble, const PlayerInvite& invite) {
        bubble.SetSlot(invite.Slot);
        bubbles->emplace_back(std::move(bubble), invite.Team);
    };
    const ManagePlayersVM* parent = &ManagePlayers();

    if (Create().IsSinglePlayer()) {
        std::optional<PlayerInvite> local;
        if (SignIn::IsSignedIn()) {
            // The player's own invite may hold either the id or the email, so the email is tried
            // when the id finds nothing.
            local = queue.TryGetByPlayerID(SignIn::CurrentPlayer().ID, SignIn::PlayerIDOrNull());
            if (!local) {
                local = queue.TryGetByInviteString(SignIn::Email());
            }
            if (local) {
                add(PlayerBubbleVM::CreateLocalSignedIn(parent), *local);
            }
        } else if ((local = queue.TryGetByInviteString(PlayerInvite::LocalNonSignedInPlayer))) {
            add(PlayerBubbleVM::CreateLocalSignedOut(parent), *local);
        }
        // Only AIs join the local player here; other invites get no bubble. A list of the player,
        // two friends and one AI gives two bubbles.
        while (queue.PlayersRemaining()) {
            if (const PlayerInvite invite = queue.GetAny(); invite.InviteString == PlayerInvite::AIPlayer) {
                add(PlayerBubbleVM::CreateAI(parent), invite);
            }
        }
        return Finish(std::move(*bubbles), contArg);
    }

    if (const auto& friends = ManagePlayersVM::InviteList()) {
        for (const PlayerInfo& info : *friends) {
            if (const auto invite = queue.TryGetByPlayerID(info.PlayerID, SignIn::PlayerIDOrNull())) {
                add(PlayerBubbleVM::CreateFriend(parent, info), *invite);
            }
        }
    }
    std::vector<PlayerInvite> lookedUp;
    while (queue.PlayersRemaining()) {
        const PlayerInvite invite = queue.GetAny();
        if (invite.InviteString == PlayerInvite::OpenSeat) {
            add(PlayerBubbleVM::CreateOpenSeat(parent), invite);
        } else if (invite.InviteString == PlayerInvite::AIPlayer) {
            add(PlayerBubbleVM::CreateAI(parent), invite);
        } else if (SharedUtility::TryParseInt(invite.InviteString)) {
            lookedUp.push_back(invite);
        } else {
            add(PlayerBubbleVM::CreateNewPlayer(parent, invite.InviteString), invite);
        }
    }
    if (lookedUp.empty() || !SignIn::IsSignedIn()) {
        return Finish(std::move(*bubbles), contArg);
    }
    std::vector<PlayerIDType> ids;
    for (const PlayerInvite& invite : lookedUp) {
        ids.emplace_back(*SharedUtility::TryParseInt(invite.InviteString));
    }
    const auto found =
        _lifetime.Bind([this, bubbles, lookedUp, add, parent, contArg](Reply<std::optional<PlayerSearchReturn>> reply) {
            for (const PlayerSearchResult& result : reply.Require().Results) {
                // Results are matched by number and not by position. An id that the reply leaves
                // out gets no bubble.
                const auto invite = std::ranges::find_if(lookedUp, [&](const PlayerInvite& i) {
                    return SharedUtility::TryParseInt(i.InviteString) == result.PlayerID.GetValue();
                });
                if (invite != lookedUp.end()) {
                    add(PlayerBubbleVM::CreateSearchResult(parent, result), *invite);
                }
            }
            Finish(std::move(*bubbles), contArg);
        });
    Message::PlayerSearchByIDAsync(
        SignIn::AuthOpt(), ids,
        WaitDialogVM::During(Create().Stack, "Getting player data...", "PlayerSearchByID", found));
}

// Earlier bubbles win: they keep their slot when a later one claims it too, and teams are filled
// in the order of the list.
void InviteScreenVM::Finish(Bubbles bubbles, const std::function<void(Bubbles)>& contArg) {
    GameTemplate& settings = Create().Settings();
    const bool usesSlots = settings.UsesSlots();
    const std::vector<SlotType> offered =
        usesSlots ? settings.CustomScenario->SlotsAvailable() : std::vector<SlotType>();
    const bool fixedTeams = settings.TeamGame() == TeamConfiguration::FixedTeams;
    Bubbles placed;
    std::set<SlotType> taken;
    for (auto& [bubble, team] : bubbles) {
        if (!usesSlots) {
            bubble.SetSlot(std::nullopt);
        } else {
            // With slots A, B and C on offer and two bubbles in A, the first keeps A and the
            // second moves to B; a third that held B then moves to C.
            const bool keeps = bubble.Slot && std::ranges::find(offered, *bubble.Slot) != offered.end() &&
                               !taken.contains(*bubble.Slot);
            if (!keeps) {
                const auto free = std::ranges::find_if(offered, [&](SlotType s) { return !taken.contains(s); });
                if (free == offered.end()) {
                    continue;  // Every slot of the scenario is taken.
                }
                bubble.SetSlot(*free);
            }
            taken.insert(*bubble.Slot);
        }
        // A bubble without a team joins the smallest team among those placed so far, the lowest
        // number on a tie: with counts 2, 1 and 1 it joins team 1.
        if (team == PlayerInvite::NoTeam && fixedTeams) {
            int best = 0;
            int fewest = std::numeric_limits<int>::max();
            for (int t = 0; t < settings.NumberOfFixedTeams; ++t) {
                const int count = static_cast<int>(
                    std::ranges::count_if(placed, [t](const auto& entry) { return entry.second == TeamIDType(t); }));
                if (count < fewest) {
                    fewest = count;
                    best = t;
                }
            }
            team = TeamIDType(best);
        } else if (team != PlayerInvite::NoTeam && !fixedTeams) {
            team = PlayerInvite::NoTeam;
        }
        placed.emplace_back(std::move(bubble), team);
    }

    std::set<TeamIDType> teams;
    for (const auto& [bubble, team] : placed) {
        if (team != PlayerInvite::NoTeam) {
            teams.insert(team);
        }
    }
    if (!teams.empty()) {
        // Teams are numbered from 0 without gaps, so that every team has its place on the screen.
        std::map<TeamIDType, TeamIDType> renumbered;
        // The set runs in ascending order, so teams keep their relative order: 1 and 4 become 0
        // and 1. The map's size before the insertion is the next free number.
        for (const TeamIDType team : teams) {
            renumbered.emplace(team, TeamIDType(static_cast<int>(renumbered.size())));
        }
        for (auto& [bubble, team] : placed) {
            if (team != PlayerInvite::NoTeam) {
                team = renumbered.at(team);
            }
        }
        // Raised when too low but not lowered: three configured teams stay three when only two
        // have players.
        if (settings.NumberOfFixedTeams < static_cast<int>(teams.size())) {
            Assert::Fatal(settings.AtStartDivideIntoTeamsOf == 0,
                          "AtStartDivideIntoTeamsOf is non-zero with manual teams");
            settings.NumberOfFixedTeams = static_cast<int>(teams.size());
        }
    }
    contArg(std::move(placed));
}

void InviteScreenVM::SaveToTemplate(bool showAlerts, bool doUnevenTeamCheck, std::function<void(bool)> cont) {
    const std::vector<PlayerInvite> invites = ManagePlayers().FinalList();
    // The same copy of the list is validated and stored, so edits made while a prompt is open
    // cannot slip in unchecked. The settings stay untouched when it is refused, and cont hears the
    // outcome either way.
    ManagePlayers().Validate(showAlerts, doUnevenTeamCheck, invites, Create().Settings(),
                             _lifetime.Bind([this, invites, cont](bool usable) {
                                 if (usable) {
                                     Create().Settings().InvitedPlayers = invites;
                                 }
                                 cont(usable);
                             }));
}

void InviteScreenVM::Submit(Action cont) {
    // Only a multi-player game asks for the check for uneven teams.
    SaveToTemplate(true, Create().Mode == CreateMode::MultiPlayer, [cont](bool usable) {
        if (usable) {
            cont();
        }
    });
}

}  // namespace quorvel
