#include "shared/protocol/coins/coin_leaderboard.hpp"

#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/numbers/formatting.hpp"

namespace quorvel {

void CoinLeaderboard::Fields(BinaryIO& io) {
    io(EndDate, ID, IsDark, IsFinished, StartDate);
}

void CoinLeaderboardPlayerData::Fields(BinaryIO& io) {
    io(ClanOpt, CoinsWon, IsMember, PlayerID, PlayerName, PlayerProfileToken, Rank, Tag);
}

void CoinLeaderboardData::Fields(BinaryIO& io) {
    io(Data, Players);
}

std::string CoinLeaderboardPlayer::DescriptorText() const {
    return fmt::format("Season {}.\n{}\nWon {} coins.", CoinLeaderboardID,
                       FinalRank ? fmt::format("Ranked {}.", *FinalRank) : "", SharedUtility::ToCommaString(CoinsWon));
}

void CoinLeaderboardPlayer::Fields(BinaryIO& io) {
    io(CoinLeaderboardID, CoinsWon, DarkCoinsWon, FinalRank, PlayerID, ShowOnProfile);
}

}  // namespace quorvel
