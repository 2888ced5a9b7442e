#include "shared/protocol/coins/coin_leaderboard.hpp"

#include "shared/foundation/binary/binary_io.hpp"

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

}  // namespace quorvel
