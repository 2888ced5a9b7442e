#include "shared/protocol/coins/coin_leaderboard.hpp"

#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/numbers/formatting.hpp"

namespace quorvel {

std::string CoinLeaderboardPlayer::DescriptorText() const {
    return fmt::format("Season {}.\n{}\nWon {} coins.", CoinLeaderboardID,
                       FinalRank ? fmt::format("Ranked {}.", *FinalRank) : "", SharedUtility::ToCommaString(CoinsWon));
}

}  // namespace quorvel
