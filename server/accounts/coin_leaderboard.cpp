/*
 * Ranks players by the coins they won from others in each calendar month, a season, computing sums
 * and ranks from coin_ledger on request. WonBySeason folds one player's ledger rows into sums by
 * season, newest first, and the other methods pass such a sum to RankOf, which counts the accounts
 * that won more. The table coin_leaderboard_shown holds only which seasons a player chose to show.
 * AroundPlayer builds the current board from the player's own count and its nearest neighbours.
 */
#include "server/accounts/coin_leaderboard.hpp"

#include <algorithm>
#include <cstdlib>

#include <fmt/format.h>

#include "server/accounts/accounts.hpp"
#include "server/accounts/coins.hpp"
#include "server/community/clans/clans.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/foundation/numbers/rounding.hpp"

namespace quorvel::server {
namespace {

// Season 1 is January of this year. Season numbers are stored in coin_leaderboard_shown, so a
// change here would make the stored rows point at other months.
constexpr int kFirstSeasonYear = 2026;
/// Rows read around a player at most: a tie of more players than this at one count shows only some of them.
constexpr int kMostRowsAround = 50;

/// Season 0 holds all that came before the first; a game's end on a clock set back before then reads it too.
DateTime CoinSeasonStart(int season) {
    if (season < 1) {
        return DateTime::MinValue;
    }
    // Counted from zero so that December stays in its year: season 12 gives 11, month 12 of 2026,
    // and season 13 gives 12, month 1 of 2027.
    const int months = season - 1;
    return DateTime::Utc({.Year = kFirstSeasonYear + months / 12, .Month = months % 12 + 1});
}

/// What a season's sums are made of: the coins that players won from others, between its dates.
struct SeasonSums {
    // Ends in its GROUP BY, so a caller may append a HAVING or wrap it as a subquery. Its three
    // placeholders come first, and values for further ones must follow `Values` in order.
    std::string Sql;
    std::vector<SqlValue> Values;
};

SeasonSums SeasonSumsOf(int season) {
    // The end is exclusive and equals the next season's start, so a win at midnight on the first
    // of a month counts in the new season alone.
    return {"SELECT account, SUM(coins) AS won FROM coin_ledger WHERE kind = ? AND at >= ? AND at < ? GROUP BY account",
            {std::int64_t{static_cast<int>(CoinMovement::Victory)}, std::int64_t{CoinSeasonStart(season).Ticks()},
             std::int64_t{CoinSeasonStart(season + 1).Ticks()}}};
}

// Takes its list by value, so the season's own values stay unchanged and can be used for several
// queries.
std::vector<SqlValue> SeasonValuesWith(std::vector<SqlValue> values, const SqlValue& more) {
    values.push_back(more);
    return values;
}

}  // namespace

int CoinLeaderboards::SeasonAt(DateTime instant) {
    const CivilTime civil = instant.ToUniversalTime().Civil();
    // The inverse of CoinSeasonStart, in UTC: March 2027 gives 1 * 12 + 3 = 15. December 2025
    // gives 0, and earlier dates, which would be negative, are raised to 0.
    return std::max(0, (civil.Year - kFirstSeasonYear) * 12 + civil.Month);
}

CoinLeaderboard CoinLeaderboards::Season(int season, DateTime now) {
    return CoinLeaderboard{.EndDate = CoinSeasonStart(season + 1),
                           .ID = season,
                           .IsFinished = CoinSeasonStart(season + 1) <= now.ToUniversalTime(),
                           .StartDate = CoinSeasonStart(season)};
}

namespace {

constexpr std::string_view kCoinsWonSql =
    "SELECT at, coins FROM coin_ledger WHERE account = ? AND kind = ? ORDER BY at";

std::vector<SqlValue> CoinsWonValues(PlayerIDType player) {
    return {Id(player), std::int64_t{static_cast<int>(CoinMovement::Victory)}};
}

}  // namespace

// Sums the player's wins by season in one pass. It relies on the query's order by time: the rows
// of a season are adjacent, so comparing with the last entry is enough to tell when a new one
// starts. The result is newest first, which RankNow and AroundPlayer need when they look only at
// the front. Seasons without a win have no entry.
std::vector<std::pair<int, int>> CoinLeaderboards::WonBySeason(PlayerIDType player, DateTime now) {
    const int current = SeasonAt(now);
    std::vector<std::pair<int, int>> won;
    Rows rows = _db.Query(kCoinsWonSql, CoinsWonValues(player));
    while (rows.executeStep()) {
        const int season = SeasonAt(DateTime(rows.getColumn(0).getInt64(), DateTimeKind::Utc));
        // Leaves out wins from before the first season and any dated in a month after `now`, so
        // the front entry is never later than the current season.
        if (season < 1 || season > current) {
            continue;
        }
        if (won.empty() || won.back().first != season) {
            won.emplace_back(season, 0);
        }
        won.back().second = SaturateToInt(std::int64_t{won.back().second} + rows.getColumn(1).getInt64());
    }
    std::ranges::reverse(won);
    return won;
}

// A rank is one more than the number of accounts with a strictly greater sum, so ties share it and
// the next count skips ahead: sums of 900, 700, 700 and 500 rank 1, 2, 2 and 4, if all reach the
// required coins. Below that requirement there is no rank, and no query is made.
std::optional<int> CoinLeaderboards::RankOf(int season, int coinsWon) {
    if (coinsWon < CoinLeaderboard::CoinsRequiredForRank) {
        return std::nullopt;
    }
    const SeasonSums sums = SeasonSumsOf(season);
    const std::int64_t better =
        _db.Integer(fmt::format("SELECT COUNT(*) FROM ({} HAVING SUM(coins) > ?) AS better", sums.Sql),
                    SeasonValuesWith(sums.Values, std::int64_t{coinsWon}))
            .value_or(0);
    return static_cast<int>(better) + 1;
}

bool CoinLeaderboards::FirstInARecentSeason(PlayerIDType player, DateTime now, int seasons) {
    const int current = SeasonAt(now);
    return std::ranges::any_of(WonBySeason(player, now), [&](const std::pair<int, int>& won) {
        // The running season is left out because its ranks can still change: with `current` 10 and
        // `seasons` 3, seasons 7, 8 and 9 count. The rank comes last, so its query runs only for
        // those.
        return won.first < current && won.first >= current - seasons && RankOf(won.first, won.second) == 1;
    });
}

std::vector<CoinLeaderboardPlayer> CoinLeaderboards::StatsOf(PlayerIDType player, DateTime now) {
    HashSet<int> shown;
    Rows rows = _db.Query("SELECT season FROM coin_leaderboard_shown WHERE account = ?", {Id(player)});
    while (rows.executeStep()) {
        shown.insert(rows.getColumn(0).getInt());
    }
    std::vector<CoinLeaderboardPlayer> stats;
    for (const auto& [season, won] : WonBySeason(player, now)) {
        stats.push_back({.CoinLeaderboardID = season,
                         .CoinsWon = won,
                         .FinalRank = Season(season, now).IsFinished ? RankOf(season, won) : std::nullopt,
                         .PlayerID = player,
                         .ShowOnProfile = shown.contains(season)});
    }
    return stats;
}

void CoinLeaderboards::ShowOnProfile(PlayerIDType player, int season, bool show, DateTime now) {
    const std::vector<SqlValue> key{Id(player), std::int64_t{season}};
    // Hiding needs no check of the season, as deleting a row that is not there changes nothing.
    // Showing requires a season in which the player has wins.
    if (!show) {
        _db.Execute("DELETE FROM coin_leaderboard_shown WHERE account = ? AND season = ?", key);
        return;
    }
    const auto seasons = WonBySeason(player, now);
    Require(std::ranges::any_of(seasons, [&](const auto& entry) { return entry.first == season; }),
            ErrorTypes::CoinLeaderboardPlayerKeyNotFound);
    _db.Execute("INSERT INTO coin_leaderboard_shown (account, season) VALUES (?, ?) ON CONFLICT DO NOTHING", key);
}

std::vector<CoinLeaderboardPlayerOnProfile> CoinLeaderboards::ShownOnProfile(PlayerIDType player, DateTime now) {
    HashSet<int> shown;
    Rows rows = _db.Query("SELECT season FROM coin_leaderboard_shown WHERE account = ?", {Id(player)});
    while (rows.executeStep()) {
        shown.insert(rows.getColumn(0).getInt());
    }
    return ShownOnProfile(player, shown, now);
}

void CoinLeaderboards::ShownOnProfileAhead(PlayerIDType player) {
    // Uses the same statement and values as WonBySeason, so the two must be changed together.
    _db.Ahead(kCoinsWonSql, CoinsWonValues(player));
}

std::vector<CoinLeaderboardPlayerOnProfile> CoinLeaderboards::ShownOnProfile(PlayerIDType player,
                                                                             const HashSet<int>& shown, DateTime now) {
    std::vector<CoinLeaderboardPlayerOnProfile> seasons;
    // With nothing to show, the ledger is not read at all.
    if (shown.empty()) {
        return seasons;
    }
    for (const auto& [season, won] : WonBySeason(player, now)) {
        if (shown.contains(season)) {
            seasons.push_back({.CoinsWon = won, .ID = season, .Rank = RankOf(season, won)});
        }
    }
    return seasons;
}

std::optional<int> CoinLeaderboards::RankNow(PlayerIDType player, DateTime now) {
    const int season = SeasonAt(now);
    const auto seasons = WonBySeason(player, now);
    // The front entry may be of an earlier month when the player has won nothing in this one; its
    // sum must not be ranked in the current season.
    return !seasons.empty() && seasons.front().first == season ? RankOf(season, seasons.front().second) : std::nullopt;
}

CoinLeaderboardData CoinLeaderboards::AroundPlayer(PlayerIDType player, DateTime now) {
    const int season = SeasonAt(now);
    CoinLeaderboardData board{.Data = Season(season, now)};
    const auto seasons = WonBySeason(player, now);
    const int won = !seasons.empty() && seasons.front().first == season ? seasons.front().second : 0;
    const std::optional<int> rank = RankOf(season, won);

    // The counts just above and just below the player's, among the ranked, and every player of the three counts.
    std::vector<std::pair<PlayerIDType, int>> rows{{player, won}};
    if (rank) {
        const SeasonSums sums = SeasonSumsOf(season);
        const std::int64_t mine = won;
        const std::string ranked = fmt::format("SELECT won FROM ({}) AS sums WHERE won >= {}", sums.Sql,
                                               CoinLeaderboard::CoinsRequiredForRank);
        // The season's subquery stands twice in the statement below, each time followed by one
        // comparison with the player's count, so its three values and `mine` are given twice,
        // eight in all.
        std::vector<SqlValue> values = SeasonValuesWith(sums.Values, mine);
        const std::vector<SqlValue> again = SeasonValuesWith(sums.Values, mine);
        values.insert(values.end(), again.begin(), again.end());
        Rows bounds = _db.Query(fmt::format("SELECT (SELECT MIN(won) FROM ({0}) AS a WHERE won > ?), "
                                            "(SELECT MAX(won) FROM ({0}) AS b WHERE won < ?)",
                                            ranked),
                                values);
        // A SELECT without a FROM yields exactly one row, so the result of the step needs no
        // check.
        bounds.executeStep();
        // MIN and MAX over no rows give NULL. With nobody above or below, that bound becomes the
        // player's own count, and the range stops there.
        const std::int64_t above = bounds.getColumn(0).isNull() ? mine : bounds.getColumn(0).getInt64();
        const std::int64_t below = bounds.getColumn(1).isNull() ? mine : bounds.getColumn(1).getInt64();
        rows.clear();
        Rows found = _db.Query(
            fmt::format("SELECT account, won FROM ({}) AS sums WHERE won BETWEEN ? AND ? ORDER BY won DESC, account "
                        "LIMIT {}",
                        sums.Sql, kMostRowsAround),
            SeasonValuesWith(SeasonValuesWith(sums.Values, below), above));
        while (found.executeStep()) {
            rows.emplace_back(PlayerIDType(found.getColumn(0).getInt()), SaturateToInt(found.getColumn(1).getInt64()));
        }
        // The rows are cut off after the highest counts, then by account number, so a large tie
        // can push the player out of them; the player must still be on the board.
        if (std::ranges::none_of(rows, [&](const auto& row) { return row.first == player; })) {
            rows.emplace_back(player, won);
        }
    }

    // Ranks by the counts: players of one count share the rank of one more than those who won more.
    const int above =
        rank ? static_cast<int>(std::ranges::count_if(rows, [&](const auto& row) { return row.second > won; })) : 0;
    const int level =
        rank ? static_cast<int>(std::ranges::count_if(rows, [&](const auto& row) { return row.second == won; })) : 0;
    Accounts accounts(_db);
    Clans clans(_db);
    for (const auto& [id, coins] : rows) {
        std::optional<int> rowRank;
        if (rank) {
            // Those above share the rank `*rank - above`, and those below come after the whole
            // tie. If the player is 4th behind two tied players, these are 2nd, a distance of 2,
            // and are left out; the next count below a lone 4th is 5th and stays.
            rowRank = coins > won ? *rank - above : coins == won ? *rank : *rank + level;
            if (std::abs(*rowRank - *rank) > 1) {
                continue;
            }
        }
        const std::optional<Account> account = accounts.Find(id);
        // Ranks are counted from the ledger, so leaving out a missing or deleted account does not
        // move the others up.
        if (!account || account->Deleted) {
            continue;
        }
        board.Players.push_back({.ClanOpt = clans.ClanOf(id),
                                 .CoinsWon = coins,
                                 .PlayerID = id,
                                 .PlayerName = account->Player.Name.value_or(""),
                                 .PlayerProfileToken = account->Player.ProfileToken,
                                 .Rank = rowRank,
                                 .Tag = account->Player.NameTag});
    }
    return board;
}

}  // namespace quorvel::server
