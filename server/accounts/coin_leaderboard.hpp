#pragma once

#include <optional>
#include <vector>

#include "server/store/store.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/time/date_time.hpp"
#include "shared/protocol/coins/coin_leaderboard.hpp"
#include "shared/protocol/players/profile.hpp"

// The coin leaderboard: each calendar month in UTC is a season, numbered from January 2026, in which players are
// ranked by the coins that they won from others in coin games and tournaments. A player who won fewer than
// `CoinLeaderboard::CoinsRequiredForRank` coins in a season has no rank in it; players who won as many share a rank.

namespace quorvel::server {

class CoinLeaderboards {
public:
    explicit CoinLeaderboards(Transaction& db) : _db(db) {}

    /// The season of an instant; 0 before the first.
    static int SeasonAt(DateTime instant);
    /// The season's dates, and whether it has ended by `now`.
    static CoinLeaderboard Season(int season, DateTime now);

    /// Every season in which the player won coins, newest first, with their rank once the season is over.
    std::vector<CoinLeaderboardPlayer> StatsOf(PlayerIDType player, DateTime now);
    /// Throws `ServerException(CoinLeaderboardPlayerKeyNotFound)` for a season in which the player won nothing.
    void ShowOnProfile(PlayerIDType player, int season, bool show, DateTime now);
    /// The seasons that the player chose to show, newest first.
    std::vector<CoinLeaderboardPlayerOnProfile> ShownOnProfile(PlayerIDType player, DateTime now);
    /// The same, of the seasons that the caller read from `coin_leaderboard_shown` already.
    std::vector<CoinLeaderboardPlayerOnProfile> ShownOnProfile(PlayerIDType player, const HashSet<int>& shown,
                                                               DateTime now);
    /// Sends the read of the coins won that `ShownOnProfile` makes ahead (`Transaction::Ahead`); each season's rank
    /// waits for its coins, and is read after.
    void ShownOnProfileAhead(PlayerIDType player);
    /// The player's rank in the season of `now`, if they have one.
    std::optional<int> RankNow(PlayerIDType player, DateTime now);
    /// The season of `now` with the player's row and those ranked within one of theirs.
    CoinLeaderboardData AroundPlayer(PlayerIDType player, DateTime now);
    /// Whether the player placed first in one of the `seasons` seasons that ended last by `now`; older ones are not
    /// ranked again.
    bool FirstInARecentSeason(PlayerIDType player, DateTime now, int seasons);

private:
    /// Coins won by the player in each season, by season.
    std::vector<std::pair<int, int>> WonBySeason(PlayerIDType player, DateTime now);
    std::optional<int> RankOf(int season, int coinsWon);

    Transaction& _db;
};

}  // namespace quorvel::server
