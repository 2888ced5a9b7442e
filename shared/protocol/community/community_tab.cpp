#include "shared/protocol/community/community_tab.hpp"

#include <fmt/format.h>

#include "shared/foundation/binary/binary_io.hpp"
#include "shared/protocol/players/player.hpp"

namespace quorvel {

CommunityTabEvent::Eligibility CommunityTabEvent::CanJoin(const Player& player) const {
    if (!HasJoinRequirements) {
        return {std::nullopt, "Unknown requirements: Contact event authors"};
    }
    if (ClosedForReasonOpt) {
        return {false, *ClosedForReasonOpt};
    }
    if (MustBeLevel && player.Level < *MustBeLevel) {
        return {false, fmt::format("You must reach level {} to join", *MustBeLevel)};
    }
    if (MustBeInAClan.value_or(false) && !player.ClanID) {
        return {false, "You must be in a clan to join"};
    }
    return {true, "You can join!"};
}

}  // namespace quorvel
