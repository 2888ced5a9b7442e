#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/model/game/game_color.hpp"
#include "shared/model/game/game_enums.hpp"
#include "shared/model/settings/player_invite.hpp"

namespace quorvel {

/// Hands out the invitations of a template or game, each once, while a screen fills its player slots.
class PlayerInviteQueue {
public:
    explicit PlayerInviteQueue(const std::vector<PlayerInvite>& invites = {});

    /// Throws for a second invitation of the same player number.
    void Add(PlayerInvite invite);

    /// The signed-in player also answers to the invitation of the local player who was not signed in.
    std::optional<PlayerInvite> TryGetByPlayerID(PlayerIDType player, std::optional<PlayerIDType> signedInPlayer);
    std::optional<PlayerInvite> TryGetByInviteString(std::string_view inviteString);

    bool PlayersRemaining() const { return !_byPlayerID.empty() || !_nonPlayerID.empty(); }
    /// Invitations without a player number come first.
    PlayerInvite GetAny();

private:
    Dictionary<PlayerIDType, PlayerInvite> _byPlayerID;
    std::vector<PlayerInvite> _nonPlayerID;
};

/// An invitation of someone who is known only by an outside service's id.
struct HangoutPlayerInvite {
    std::string PersonID;
    TeamIDType Team = NoTeam;
    std::optional<SlotType> Slot;
    GameColor Color;

    std::string ToString() const;
};

}  // namespace quorvel
