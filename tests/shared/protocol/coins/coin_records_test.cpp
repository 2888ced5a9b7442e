/*
 * Compares the texts that coin records produce for a season result, a transaction and a withdrawal
 * with fixed strings.
 */
#include "shared/protocol/coins/coin_records.hpp"

#include <gmock/gmock.h>

#include "shared/protocol/coins/coin_leaderboard.hpp"

namespace quorvel {
namespace {

TEST(CoinRecords, Texts) {
    EXPECT_EQ((CoinLeaderboardPlayer{.CoinLeaderboardID = 4, .CoinsWon = 1'234'567}.DescriptorText()),
              "Season 4.\n\nWon 1,234,567 coins.");
    // Only the end of the text is compared. Fields that were not set keep their label with nothing
    // after it, as in "gid=".
    EXPECT_THAT((CoinTransaction{.NumCoins = 5, .Type = CoinTransactionType::WheelSpin, .Purchase = "p"}.ToString()),
                testing::EndsWith(" numcoins=5 type=WheelSpin state=Wagered gid= tournamentid= purchase=p fee="));
    EXPECT_EQ(
        (CoinWithdraw{1, 2, 3, 4, 5, 6, 7, 0.5}.ToString()),
        "Withdrawing=1, Won=2, Acquired=3, ProcessingFee=4, WithdrawFee=5, EmptyingFee=6, Withheld=7, TaxRate=0.5");
}

}  // namespace
}  // namespace quorvel
