/*
 * Sorts invitations into two stores and removes each one as it is handed out. Add chooses the
 * store: a text that parses to a nonzero number goes to the dictionary, and anything else goes to
 * the list. The TryGet methods take a particular invitation, and GetAny empties what is left.
 */
#include "shared/protocol/games/player_invite_queue.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/collections/sequences.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/protocol/log_text.hpp"

namespace quorvel {

PlayerInviteQueue::PlayerInviteQueue(const std::vector<PlayerInvite>& invites) {
    for (const PlayerInvite& invite : invites) {
        Add(invite);
    }
}

void PlayerInviteQueue::Add(PlayerInvite invite) {
    // "42" is filed under player 42, so TryGetByInviteString cannot find it; "0" does not count as
    // a number and stays in the list.
    if (const int number = SharedUtility::ParseOrZero(invite.InviteString); number != 0) {
        SharedUtility::Add(_byPlayerID, PlayerIDType(number), std::move(invite));
    } else {
        _nonPlayerID.push_back(std::move(invite));
    }
}

std::optional<PlayerInvite> PlayerInviteQueue::TryGetByPlayerID(PlayerIDType player,
                                                                std::optional<PlayerIDType> signedInPlayer) {
    if (_byPlayerID.contains(player)) {
        return SharedUtility::GetAndRemove(_byPlayerID, player);
    }
    // An empty signedInPlayer equals no player, so the fallback is then skipped.
    return player == signedInPlayer ? TryGetByInviteString(PlayerInvite::LocalNonSignedInPlayer) : std::nullopt;
}

std::optional<PlayerInvite> PlayerInviteQueue::TryGetByInviteString(std::string_view inviteString) {
    const auto found = std::ranges::find(_nonPlayerID, inviteString, &PlayerInvite::InviteString);
    if (found == _nonPlayerID.end()) {
        return std::nullopt;
    }
    return SharedUtility::RemoveAtAndGet(_nonPlayerID, static_cast<int>(found - _nonPlayerID.begin()));
}

PlayerInvite PlayerInviteQueue::GetAny() {
    Assert::Fatal(PlayersRemaining(), "No invitations are left");
    if (!_nonPlayerID.empty()) {
        return SharedUtility::RemoveAtAndGet(_nonPlayerID, 0);
    }
    // Copied, because removing the entry destroys the key that front() refers to.
    const PlayerIDType earliest = _byPlayerID.front().first;
    return SharedUtility::GetAndRemove(_byPlayerID, earliest);
}

std::string HangoutPlayerInvite::ToString() const {
    return fmt::format("PersonID={}, Team={}, Slot={}", PersonID, Team, LogText(Slot));
}

}  // namespace quorvel
