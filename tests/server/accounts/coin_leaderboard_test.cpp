#include "server/accounts/coin_leaderboard.hpp"

#include <gmock/gmock.h>

#include "server/accounts/accounts.hpp"
#include "server/accounts/coins.hpp"
#include "server/net/server_core.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/protocol/requests/coin_requests.hpp"
#include "shared/protocol/requests/profile_requests.hpp"
#include "tests/server/server_fixture.hpp"

namespace quorvel::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

class CoinLeaderboardTest : public ServerTest {
protected:
    const Account Ann = MakeAccount("ann@example.org", "Ann");
    const Account Bob = MakeAccount("bob@example.org", "Bob");
    const Account Cat = MakeAccount("cat@example.org", "Cat");

    /// Coins won from others at that moment; a gift of coins counts for no season.
    void Won(const Account& who, int coins, DateTime at, server::CoinMovement why = server::CoinMovement::Victory) {
        ManualClock clock(at);
        Core().Db.Write([&](server::Transaction& db) { server::Coins(db).Grant(who.ID, coins, why); });
    }
    static DateTime In(int year, int month, int day = 10) {
        return DateTime::Utc({.Year = year, .Month = month, .Day = day});
    }
};

TEST_F(CoinLeaderboardTest, SeasonsAreMonthsFromJanuary2026) {
    using server::CoinLeaderboards;
    EXPECT_EQ(CoinLeaderboards::SeasonAt(In(2025, 12, 31)), 0);
    EXPECT_EQ(CoinLeaderboards::SeasonAt(In(2026, 1, 1)), 1);
    EXPECT_EQ(CoinLeaderboards::SeasonAt(In(2027, 1, 31)), 13);
    const CoinLeaderboard season = CoinLeaderboards::Season(13, In(2027, 2, 1));
    EXPECT_EQ(season.StartDate, DateTime::Utc({.Year = 2027, .Month = 1, .Day = 1}));
    EXPECT_EQ(season.EndDate, DateTime::Utc({.Year = 2027, .Month = 2, .Day = 1}));
    EXPECT_TRUE(season.IsFinished);
    EXPECT_FALSE(CoinLeaderboards::Season(13, In(2027, 1, 31)).IsFinished);
    // Before the first season, on a clock set back, is the season before it, which has no start.
    const CoinLeaderboard before = CoinLeaderboards::Season(0, In(2020, 5));
    EXPECT_EQ(before.StartDate, DateTime::MinValue);
    EXPECT_EQ(before.EndDate, DateTime::Utc({.Year = 2026, .Month = 1, .Day = 1}));
    EXPECT_FALSE(before.IsFinished);
}

TEST_F(CoinLeaderboardTest, TheFirstOfASeasonThatHasEndedEarnsItsTrophyOnSigningIn) {
    const DateTime now = TimeZk::UtcNow();
    const DateTime lastSeason = now - TimeSpan::FromDays(35);
    Won(Bob, 200, lastSeason);
    Won(Ann, 150, lastSeason);
    Won(Ann, 900, now - TimeSpan::FromDays(400));  // first of a season too long ago to be ranked again
    Won(Cat, 900, now);                            // first of the season under way, which has not ended
    const auto trophy = [&](const Account& who) {
        SignIn(who.Login());
        return Core().Db.Read([&](server::Transaction& db) {
            return server::Accounts(db).Get(who.ID).Player.Achievements.IsEnabled(AchievementEnum::WonCoinLeaderboard);
        });
    };
    EXPECT_TRUE(trophy(Bob));
    EXPECT_FALSE(trophy(Ann));
    EXPECT_FALSE(trophy(Cat));
}

TEST_F(CoinLeaderboardTest, APlayersSeasonsAreRankedOnceOverAndShownOnTheProfileWhenChosen) {
    // November 2026 is long over; the season of now is under way.
    Won(Bob, 200, In(2026, 11));
    Won(Ann, 100, In(2026, 11, 5));
    Won(Ann, 50, In(2026, 11, 20));
    Won(Cat, 150, In(2026, 11));
    const DateTime now = TimeZk::UtcNow();
    Won(Ann, 30, now);
    Won(Ann, 500, now, server::CoinMovement::WheelSpin);

    const auto stats = Client->Ask(Message::GetCoinLeaderboardStatsAsync, Ann.Login()).Require();
    ASSERT_EQ(stats.size(), 2U);
    // The season under way has no final rank yet, and the coins of the wheel are not won from anyone.
    EXPECT_EQ(stats[0].CoinLeaderboardID, server::CoinLeaderboards::SeasonAt(now));
    EXPECT_EQ(stats[0].CoinsWon, 30);
    EXPECT_FALSE(stats[0].FinalRank);
    // Ann and Cat won as much, and share the place after Bob.
    EXPECT_EQ(stats[1].CoinLeaderboardID, 11);
    EXPECT_EQ(stats[1].CoinsWon, 150);
    EXPECT_EQ(stats[1].FinalRank, 2);
    EXPECT_FALSE(stats[1].ShowOnProfile);

    EXPECT_TRUE(Client->Ask(Message::SetCoinLeaderboardShowOnProfileAsync, Ann.Login(), 10, true)
                    .Is(ErrorTypes::CoinLeaderboardPlayerKeyNotFound));
    ASSERT_FALSE(Client->Ask(Message::SetCoinLeaderboardShowOnProfileAsync, Ann.Login(), 11, true).Error);
    EXPECT_TRUE(Client->Ask(Message::GetCoinLeaderboardStatsAsync, Ann.Login()).Require()[1].ShowOnProfile);
    const auto shown = Client->Ask(Message::GetFullProfileAsync, Auth(), Ann.ID).Require().LeaderboardSeasons;
    ASSERT_EQ(shown.size(), 1U);
    EXPECT_EQ(shown[0].ID, 11);
    EXPECT_EQ(shown[0].CoinsWon, 150);
    EXPECT_EQ(shown[0].Rank, 2);

    ASSERT_FALSE(Client->Ask(Message::SetCoinLeaderboardShowOnProfileAsync, Ann.Login(), 11, false).Error);
    EXPECT_THAT(Client->Ask(Message::GetFullProfileAsync, Auth(), Ann.ID).Require().LeaderboardSeasons, IsEmpty());
}

TEST_F(CoinLeaderboardTest, AroundAPlayerAreThoseRankedWithinOneOfThem) {
    const Account dan = MakeAccount("dan@example.org", "Dan");
    const Account eve = MakeAccount("eve@example.org", "Eve");
    const Account fay = MakeAccount("fay@example.org", "Fay");
    for (const auto& [who, coins] :
         {std::pair{&Bob, 500}, {&dan, 300}, {&Ann, 200}, {&Cat, 200}, {&eve, 150}, {&fay, 50}}) {
        Won(*who, coins, In(2027, 3));
    }
    const auto around = [&](const Account& who) {
        return Core().Db.Read([&](server::Transaction& db) {
            return server::CoinLeaderboards(db).AroundPlayer(who.ID, In(2027, 3, 20));
        });
    };
    const auto rows = [](const CoinLeaderboardData& board) {
        std::vector<std::pair<std::string, std::optional<int>>> names;
        for (const CoinLeaderboardPlayerData& row : board.Players) {
            names.emplace_back(row.PlayerName, row.Rank);
        }
        return names;
    };
    const CoinLeaderboardData board = around(Ann);
    EXPECT_EQ(board.Data.ID, 15);
    EXPECT_FALSE(board.Data.IsFinished);
    // Eve comes fifth, after the two who share third.
    EXPECT_THAT(rows(board), ElementsAre(std::pair{std::string("Dan"), std::optional(2)},
                                         std::pair{std::string("Ann"), std::optional(3)},
                                         std::pair{std::string("Cat"), std::optional(3)}));
    EXPECT_THAT(rows(around(eve)), ElementsAre(std::pair{std::string("Eve"), std::optional(5)}));
    EXPECT_THAT(rows(around(Bob)), ElementsAre(std::pair{std::string("Bob"), std::optional(1)},
                                               std::pair{std::string("Dan"), std::optional(2)}));
    // Too few coins for a rank: only the player, to tell them how far they are.
    const CoinLeaderboardData fays = around(fay);
    ASSERT_EQ(fays.Players.size(), 1U);
    EXPECT_EQ(fays.Players[0].CoinsWon, 50);
    EXPECT_FALSE(fays.Players[0].Rank);
}

}  // namespace
}  // namespace quorvel::test
