/*
 * Prepares the data behind a screen that arranges a game's players and checks the resulting
 * invites. InitVM must run first, as it stores the functions that supply the settings and the
 * default bubbles; it gets the friends list if asked, and then has the bubbles made and placed.
 * The friends list is shared by all instances through the state of the run, so sorting or clearing
 * it affects every screen. Validate and SearchPlayers report through callbacks, which may run
 * after the call has returned.
 */
#include "shared/viewmodels/players/manage_players_vm.hpp"

#include <algorithm>
#include <map>
#include <set>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "shared/foundation/core/run_state.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/text/phrases.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/settings/custom_scenario.hpp"
#include "shared/model/settings/game_settings_base.hpp"
#include "shared/protocol/requests/friend_requests.hpp"
#include "shared/viewmodels/caches/map_details_cache.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"
#include "shared/viewmodels/session/server_time_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel {
namespace {

constexpr int kMapCreatorLimit = 24;

/// The friends list, kept for the run for the player it was fetched for.
struct InviteListCache {
    std::optional<std::vector<PlayerInfo>> List;
    // Compared with the current player before the list is reused, so that one player's friends are
    // not taken for another's after a change of sign-in.
    std::optional<PlayerIDType> For;
};

// Most games together first; the stable sort leaves players with equal counts in their previous
// order.
void SortByTimesPlayed(std::vector<PlayerInfo>& invites) {
    std::ranges::stable_sort(invites, std::greater{}, &PlayerInfo::TimesPlayedWithYou);
}

}  // namespace

// The position in this list is the `choice` that SortInviteList switches on, so the two must
// change together. "Cancel" is 5.
const std::vector<std::string> ManagePlayersVM::SortOptions = {
    "Name",
    "How fast they are at playing multi-day games",
    "How fast they are at playing real-time games",
    "How many games we've played together",
    "How long they've been playing Quorvel",
    "Cancel",
};

// Leaves the settings and default-bubble functions empty. Calling Settings or RefreshBubbles
// before InitVM would call an empty std::function, which throws.
ManagePlayersVM::ManagePlayersVM(StackRef stack, std::function<void(Bubbles)> populateDefaultBubbles,
                                 Action postPopulateInit, std::function<std::vector<PlayerInvite>()> getFinalList)
    : FinalList(std::move(getFinalList)),
      Stack(stack),
      _populateDefaultBubbles(std::move(populateDefaultBubbles)),
      _postPopulateInit(std::move(postPopulateInit)) {}

// Three routes lead to Finish: no list wanted, a list already cached for this player, or a fetch.
// The first two go through a timer with zero delay instead of calling it directly.
void ManagePlayersVM::InitVM(bool getInviteList, bool singlePlayer, bool allowAIs, bool allowOpenSeats, bool isLevel,
                             std::function<const GameSettingsBase&()> getSettings, GetDefaultBubbles getDefaultBubbles,
                             Action cont) {
    SinglePlayer = singlePlayer;
    _getSettings = std::move(getSettings);
    AllowAIs = allowAIs;
    AllowOpenSeats = allowOpenSeats;
    _getDefaultBubbles = std::move(getDefaultBubbles);
    IsLevel = isLevel;
    // Bound to the lifetime because it captures `this` and is run later, by a timer or a server
    // reply.
    auto finish = _lifetime.Bind([this, cont] { Finish(cont); });
    InviteListCache& cache = RunState<InviteListCache>();
    if (!getInviteList) {
        return TimerVM::Delay("ManagePlayersVM.InitVM1", 0, finish);
    }
    if (cache.List && cache.For == SignIn::PlayerIDOrNull()) {
        return TimerVM::Delay("ManagePlayersVM.InitVM2", 0, finish);
    }
    // Started before the request is sent, so that the server's time can be judged together with
    // how long the reply took.
    const Stopwatch sent;
    const auto got = [finish, sent](Reply<std::optional<GetFriendsReturn>> reply) mutable {
        GetFriendsReturn& friends = reply.Require();
        ServerTimeVM::GotServerTime(friends.ServerTime, sent);
        SortByTimesPlayed(friends.Players);
        // Looked up again rather than captured by reference, so the callback holds no reference
        // into the state of the run while it waits.
        InviteListCache& cache = RunState<InviteListCache>();
        cache.List = std::move(friends.Players);
        cache.For = SignIn::PlayerIDOrNull();
        finish();
    };
    Message::GetFriendsAsync(SignIn::AuthOpt(),
                             WaitDialogVM::During(Stack, "Getting friends list...", "GetFriends", got));
}

// The order matters to callers: the bubbles are placed first, then the post-populate step runs,
// then the caller's continuation. Either of the last two may be empty.
void ManagePlayersVM::Finish(const Action& cont) {
    _getDefaultBubbles([this, cont](Bubbles bubbles) {
        _populateDefaultBubbles(std::move(bubbles));
        if (_postPopulateInit) {
            _postPopulateInit();
        }
        if (cont) {
            cont();
        }
    });
}

const std::optional<std::vector<PlayerInfo>>& ManagePlayersVM::InviteList() {
    return RunState<InviteListCache>().List;
}

// Drops the list and its owner together, so the next InitVM that wants the list fetches it.
void ManagePlayersVM::ClearInviteListCache() {
    RunState<InviteListCache>() = {};
}

// Makes and places the default bubbles again, without the post-populate step or a continuation.
void ManagePlayersVM::RefreshBubbles() {
    _getDefaultBubbles(_lifetime.Bind([this](Bubbles bubbles) { _populateDefaultBubbles(std::move(bubbles)); }));
}

// Sorts in place. The sorts are stable, so an earlier choice still orders the players that tie
// under a later one. Turn speeds are in seconds and ascend, which puts the fastest first; time
// with Quorvel is judged by player ID, lowest first. A choice outside 0 to 5 throws.
bool ManagePlayersVM::SortInviteList(std::vector<PlayerInfo>& invites, int choice) {
    switch (choice) {
        case 0:
            std::ranges::stable_sort(invites, [](const PlayerInfo& a, const PlayerInfo& b) {
                return SharedUtility::CompareStrings(a.Name, b.Name) < 0;
            });
            return true;
        case 1: std::ranges::stable_sort(invites, {}, &PlayerInfo::AverageTurnSpeedInSecondsMD); return true;
        case 2: std::ranges::stable_sort(invites, {}, &PlayerInfo::AverageTurnSpeedInSecondsRT); return true;
        case 3: SortByTimesPlayed(invites); return true;
        case 4: std::ranges::stable_sort(invites, {}, &PlayerInfo::PlayerID); return true;
        case 5: return false;
        default: throw std::invalid_argument("Choice");
    }
}

bool ManagePlayersVM::SortInviteList(int choice) {
    std::optional<std::vector<PlayerInfo>>& list = RunState<InviteListCache>().List;
    if (!list) {
        // There is nothing to sort before the list is fetched, but the result must still tell a
        // real choice from "Cancel".
        return choice != 5;
    }
    return SortInviteList(*list, choice);
}

// Uses only map details that can be had synchronously. Until they are there, or when nobody is
// signed in or the map has no family data, the answer is false, and MaxPlayersCanInvite gives the
// ordinary limit.
bool ManagePlayersVM::IsMapCreator() const {
    const auto map = MapDetailsCacheManager::TryGetSynchronous(Settings().MapID);
    const auto me = SignIn::PlayerIDOrNull();
    return map && me && map->FamilyForClient && map->FamilyForClient->CreatedBy == *me;
}

ManagePlayersVM::JoiningSlot ManagePlayersVM::SlotForNewcomer(const std::vector<SlotType>& taken) const {
    const GameSettingsBase& settings = Settings();
    if (!settings.UsesSlots()) {
        return {};
    }
    const std::vector<SlotType> all = settings.CustomScenario->SlotsAvailable();
    // Works on a copy, because the full list is still needed when nothing is free. With slots 0, 1
    // and 2 offered and 0 and 2 taken, 1 remains and is returned.
    std::vector<SlotType> free = all;
    std::erase_if(free, [&](SlotType slot) { return std::ranges::find(taken, slot) != taken.end(); });
    if (!free.empty()) {
        return {.Slot = *std::ranges::min_element(free)};
    }
    // With every slot taken, the newcomer shares the first in the scenario's own order, which need
    // not be the lowest. A scenario that offers no slots gives no slot, yet `Shared` is still
    // true.
    return {.Slot = all.empty() ? std::optional<SlotType>() : all.front(), .Shared = true};
}

int ManagePlayersVM::MaxPlayersCanInvite() const {
    const int limit = SignIn::CreatePlayerLimit();
    // The creator's allowance only ever raises the limit: 10 becomes 24, while 40 stays 40.
    return IsMapCreator() ? std::max(kMapCreatorLimit, limit) : limit;
}

// Passes `cont` false at the first slot problem, the user's answer when the uneven-team prompt is
// shown, and true otherwise. An invite without a slot in a game of slots is a programming error:
// it throws, and `cont` is not called. `showAlerts` silences the messages, not the slot checks.
void ManagePlayersVM::Validate(bool showAlerts, bool doUnevenTeamCheck, const std::vector<PlayerInvite>& invites,
                               GameSettingsBase& settings, std::function<void(bool)> cont) const {
    if (settings.UsesSlots()) {
        const std::vector<SlotType> offered = settings.CustomScenario->SlotsAvailable();
        std::set<SlotType> used;
        for (const PlayerInvite& invite : invites) {
            if (!invite.Slot) {
                std::vector<std::string> all;
                for (const PlayerInvite& i : invites) {
                    all.push_back(i.ToString());
                }
                throw std::logic_error(
                    fmt::format("Bubble doesn't have a slot: {} allBubbles={} distributionModeID={} "
                                "mapID={}",
                                invite.ToString(), fmt::join(all, "; "), settings.DistributionModeID, settings.MapID));
            }
            const std::string letters = SharedUtility::ToHumanLetters(invite.Slot->GetValue());
            // The insertion fails when an earlier invite holds the same slot. A slot that is not
            // offered already stops the loop at its first holder, so this message always concerns
            // a slot that exists.
            if (!used.insert(*invite.Slot).second) {
                AlertVM::DoPopupIf(Stack, showAlerts,
                                   fmt::format("More than one player is assigned to slot {}.  Each slot can only be "
                                               "used once.",
                                               letters));
                return cont(false);
            }
            if (std::ranges::find(offered, *invite.Slot) == offered.end()) {
                AlertVM::DoPopupIf(Stack, showAlerts,
                                   fmt::format("One or more players are assigned to slot {}, which does not exist in "
                                               "the custom scenario.",
                                               letters));
                return cont(false);
            }
        }
    }
    // A game with AIs in it is never ranked.
    if (settings.RankedGame &&
        std::ranges::any_of(invites, [](const PlayerInvite& i) { return i.InviteString == PlayerInvite::AIPlayer; })) {
        // Changes the caller's settings without a message. It comes before the team prompt, so the
        // game stays unranked even if the user then cancels.
        settings.RankedGame = false;
    }
    // The uneven-team check can only ask, not reject, so it is skipped altogether when alerts are
    // off.
    if (doUnevenTeamCheck && showAlerts) {
        std::map<TeamIDType, int> sizes;
        for (const PlayerInvite& invite : invites) {
            if (invite.Team != PlayerInvite::NoTeam) {
                sizes[invite.Team]++;
            }
        }
        // Teams are even when only one distinct size remains: sizes 2, 2 and 1 leave {1, 2} and
        // prompt, while 2 and 2 leave {2} and pass. Invites without a team are not counted, and a
        // single team never prompts.
        std::set<int> distinct;
        for (const auto& [team, size] : sizes) {
            distinct.insert(size);
        }
        if (distinct.size() > 1) {
            return AlertVM::DoPrompt(Stack,
                                     "Assuming all players accept, the teams will be uneven. Are you sure you wish to "
                                     "continue?",
                                     {"Yes - it's fine if the teams are uneven", "Cancel"},
                                     [cont](int button) { cont(button == 0); });
        }
    }
    cont(true);
}

// `complete` runs only when there are results to hand over, even if that list is empty. A blank
// query or one that is too long ends in a popup, so callers must not wait for `complete` to end a
// busy state.
void ManagePlayersVM::SearchPlayers(StackRef stack, const std::string& query,
                                    std::function<void(const std::vector<PlayerSearchResult>&)> complete) {
    const std::string trimmed = Trim(query);
    if (trimmed.empty()) {
        AlertVM::DoPopup(stack, "Please enter the player's name you wish to search for");
        return;
    }
    const auto found = [stack, complete](Reply<std::optional<PlayerSearchReturn>> reply) {
        // Tested before Require is called, so that this error gets a message of its own.
        if (reply.Is(ErrorTypes::StringTooLong)) {
            AlertVM::DoPopup(stack, "This search term is too long. Please enter fewer characters.");
            return;
        }
        complete(reply.Require().Results);
    };
    Message::PlayerSearchAsync(SignIn::AuthOpt(), trimmed,
                               WaitDialogVM::During(stack, "Searching...", "PlayerSearch", found));
}

}  // namespace quorvel
