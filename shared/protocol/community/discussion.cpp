#include "shared/protocol/community/discussion.hpp"

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "shared/foundation/app/constants.hpp"
#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/protocol/players/player.hpp"

namespace quorvel {
namespace {

/// The forums that ask for the right to post (all but Help) open at the level that mail does, for the same reason.
constexpr int kLevelToPost = Constants::MinimumLevelForMail;

std::string WhyFlagIsNeeded(PlayerFlags flag) {
    switch (flag) {
        case PlayerFlags::CanPostToLadderForum:
            return "Only players who are participating in the ladders can post on this forum";
        case PlayerFlags::CanPostToForums:
            return fmt::format(
                "You are not high enough level to post to this forum.  Try the Help forum if you need "
                "help, as you can post there.  Otherwise, level up to participate in the discussion!  "
                "Every player may post here from level {}.",
                kLevelToPost);
        default: return "Cannot post to this forum";
    }
}

}  // namespace

bool Discussion::CanBumpThread(DateTime lastPostDate, bool isServer) {
    return (TimeZk::Now() - lastPostDate).TotalDays() < ForumPostLockedAfterDays + (isServer ? 1 : 0);
}

int PublicForum::OrderBy() const {
    // Every other forum shares the place after these.
    constexpr std::array kForumsInOrder{1, 11, 7, 9, 5, 4, 6, 8};
    return static_cast<int>(std::ranges::find(kForumsInOrder, ID) - kForumsInOrder.begin());
}

std::optional<PublicForum::CannotPostToForumReason> PublicForum::CanPostToForum(const Player& player) const {
    if (player.Flags.IsEnabledOpt(FlagToPost)) {
        return std::nullopt;
    }
    // The right to post is granted by reaching the level, which every player can.
    if (FlagToPost == PlayerFlags::CanPostToForums && player.Level >= kLevelToPost) {
        return std::nullopt;
    }
    return CannotPostToForumReason{.Reason = WhyFlagIsNeeded(*FlagToPost)};
}

}  // namespace quorvel
