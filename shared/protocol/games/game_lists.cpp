/*
 * Turns the counts and states in game lists into short English text.
 */
#include "shared/protocol/games/game_lists.hpp"

#include <fmt/format.h>

#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/collections/sequences.hpp"
#include "shared/model/game/game_texts.hpp"

namespace quorvel {

std::optional<std::string> GetOpenGamesResult::GamesSkippedMessageOpt() const {
    constexpr int kLowestRateWorthMentioning = 5;
    if (GamesSkippedDueToBootPrereq == 0 || BootPercentage < kLowestRateWorthMentioning) {
        return std::nullopt;
    }
    // Three skipped games at a rate of 12 give "3 games are being hidden due to your 12% boot
    // rate"; one gives "1 game is being hidden".
    return fmt::format("{} game{} being hidden due to your {}% boot rate", GamesSkippedDueToBootPrereq,
                       GamesSkippedDueToBootPrereq == 1 ? " is" : "s are", BootPercentage);
}

std::string CommonGame::TeamMakeup() const {
    Dictionary<TeamIDType, int> sizes;
    for (const TeamIDType team : TeamIDs) {
        ++sizes[team];
    }
    // NoTeam as the only key means that everyone plays alone. A mix of teams and lone players goes
    // on to the join, where the lone players count as one group.
    if (sizes.size() == 1 && sizes.contains(NoTeam)) {
        return TeamIDs.size() == 2 ? "1v1" : fmt::format("{} player FFA", TeamIDs.size());
    }
    return fmt::to_string(fmt::join(SharedUtility::ToVector(Values(sizes)), "v"));
}

std::string CommonGame::YourStateFriendly() const {
    return ZkUtility::ToFriendlyStringGamePlayerState(YourState);
}

}  // namespace quorvel
