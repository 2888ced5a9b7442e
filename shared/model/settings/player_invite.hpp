#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/foundation/core/ids.hpp"
#include "shared/model/game/game_enums.hpp"

namespace quorvel {

class BinaryIO;

/// Who is to fill one seat of a game or template, and on which team and slot.
struct PlayerInvite {
    static constexpr TeamIDType NoTeam = quorvel::NoTeam;

    // Shaped like addresses, in a domain that can never be registered, so that no real one collides with them.
    static constexpr const char* OpenSeat = "OpenSeat@quorvel.invalid";
    static constexpr const char* AIPlayer = "AI@quorvel.invalid";
    /// Whoever plays on this device, signed in or not.
    static constexpr const char* LocalNonSignedInPlayer = "LocalPlayer@quorvel.invalid";

    /// A player's id in decimal, an e-mail address, or one of the three texts above.
    std::string InviteString;
    TeamIDType Team = NoTeam;
    std::optional<SlotType> Slot;

    static bool IsSpecialInviteString(std::string_view inviteString);
    static bool IsEmailAddress(std::string_view inviteString);
    /// An invitation by e-mail may reach somebody who has no account yet.
    bool CouldBeNewPlayer() const { return IsEmailAddress(InviteString); }

    std::string ToString() const;
    void Fields(auto& io) {
        io("InviteString", InviteString);
        io("Slot", Slot);
        io("Team", Team);
    }
    bool operator==(const PlayerInvite&) const = default;
};

namespace ZkUtility {

/// Moves the teams in use down to the lowest free numbers.
void CollapseTeamIDs(std::vector<PlayerInvite>& invites);

}  // namespace ZkUtility

}  // namespace quorvel
