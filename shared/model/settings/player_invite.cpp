/*
 * Tells the reserved invite texts from e-mail addresses and renumbers the teams of a list of
 * invites without gaps.
 */
#include "shared/model/settings/player_invite.hpp"

#include "shared/foundation/app/constants.hpp"
#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/collections/dictionaries.hpp"

namespace quorvel {
namespace {

std::optional<TeamIDType> LowestFreeTeam(const HashSet<TeamIDType>& used) {
    for (int number = 0; number < Constants::MaxPlayersInAGame; ++number) {
        if (!used.contains(TeamIDType(number))) {
            return TeamIDType(number);
        }
    }
    return std::nullopt;
}

}  // namespace

bool PlayerInvite::IsSpecialInviteString(std::string_view inviteString) {
    return inviteString == OpenSeat || inviteString == AIPlayer || inviteString == LocalNonSignedInPlayer;
}

// The reserved texts contain an '@' too, so they have to be ruled out first.
bool PlayerInvite::IsEmailAddress(std::string_view inviteString) {
    return !IsSpecialInviteString(inviteString) && inviteString.find('@') != std::string_view::npos;
}

std::string PlayerInvite::ToString() const {
    return fmt::format("{}, Team={}, Slot={}", InviteString, Team, Slot ? Slot->ToString() : "");
}

void ZkUtility::CollapseTeamIDs(std::vector<PlayerInvite>& invites) {
    const auto teams = SharedUtility::ExceptOne(invites | std::views::transform(&PlayerInvite::Team), NoTeam);
    HashSet<TeamIDType> used(teams.begin(), teams.end());
    for (const TeamIDType team : teams) {
        const std::optional<TeamIDType> free = LowestFreeTeam(used);
        // Nothing lower is free for this team, so it keeps its number.
        if (!free || team < *free) {
            continue;
        }
        for (PlayerInvite& invite : invites) {
            if (invite.Team == team) {
                invite.Team = *free;
            }
        }
        // The number given up becomes free for the teams that follow. With teams 1 and 2, taken in
        // that order, 1 becomes 0 and then 2 becomes 1.
        used.erase(team);
        used.insert(*free);
    }
}

}  // namespace quorvel
