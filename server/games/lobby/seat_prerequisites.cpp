#include "server/games/lobby/seat_prerequisites.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "server/accounts/accounts.hpp"
#include "server/accounts/coins.hpp"
#include "server/games/end/game_results.hpp"
#include "server/ladders/ladders.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/foundation/numbers/rounding.hpp"
#include "shared/model/game/game_enums.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/protocol/ladders/ladder.hpp"

namespace quorvel::server {
namespace {

/// Multi-player games that the player has taken a seat in and that have not ended.
int GamesUnderway(Transaction& db, PlayerIDType player) {
    return static_cast<int>(db.Integer("SELECT COUNT(*) FROM game_members m JOIN games g ON g.id = m.game "
                                       "WHERE m.account = ? AND m.state = ? AND g.ended IS NULL",
                                       {Id(player), std::int64_t{static_cast<int>(GamePlayerState::Playing)}})
                                .value_or(0));
}

/// By the codes of the ranked games that the prerequisites name: the size of a team, an "x" and the number of teams,
/// or only the number of players when each plays alone.
Dictionary<std::string, int> RankedWinPercentages(Transaction& db, PlayerIDType player) {
    Dictionary<std::string, int> percentages;
    Rows rows = db.Query(
        "SELECT team_size, teams, wins, games FROM ranked_results WHERE account = ? AND games > 0 "
        "ORDER BY team_size, teams",
        {Id(player)});
    while (rows.executeStep()) {
        const int teamSize = rows.getColumn(0).getInt();
        const int teams = rows.getColumn(1).getInt();
        const std::string code = teamSize == 1 ? std::to_string(teams) : fmt::format("{}x{}", teamSize, teams);
        percentages[code] = static_cast<int>(100 * rows.getColumn(2).getInt64() /
                                             std::max<std::int64_t>(1, rows.getColumn(3).getInt64()));
    }
    return percentages;
}

void AddOneVersusOneStanding(Transaction& db, PlayerIDType player, PlayerPrerequisiteData& data) {
    const auto oneVersusOne = LadderIDType(static_cast<int>(LadderEnum::OneVersusOne));
    for (const LadderStat& stat : Ladders(db).StatsOf(player)) {
        // The seasons come in order, so the last one is the current standing.
        if (stat.LadderID == oneVersusOne && stat.Team.CurrentRank != Ladder::NotRanked) {
            data.Current1v1Rank = stat.Team.CurrentRank;
            data.Current1v1Rating = stat.Team.CurrentRating;
        }
    }
}

}  // namespace

PlayerPrerequisiteData PrerequisiteDataOf(Transaction& db, const Account& account) {
    const PlayerIDType player = account.ID();
    FullProfileData played;
    AddPlayStatistics(db, player, played);
    PlayerPrerequisiteData data{.SignedUpOn = account.Player.Created,
                                .NumberOfGamesIn = GamesUnderway(db, player),
                                .NumberOfRealTimeGamesCompleted = played.NumberOfRealTimeGamesCompleted,
                                .NumberOfTimesBooted = played.TimesBooted,
                                .Level = account.Player.Level,
                                .CoinsDeposited = account.Player.CachedCoinsDeposited,
                                .CoinsAvailable = Coins(db).Balance(player),
                                // The profile keeps hundredths of a percent.
                                .BootPercentage = RoundHalfAway(played.BootPercentageInt / 100.0),
                                .WinPercentages = RankedWinPercentages(db, player)};
    data.NumberOfGames = data.NumberOfGamesIn + played.NumberOfMPGames;
    data.CoinsControlled = data.CoinsAvailable;
    AddOneVersusOneStanding(db, player, data);
    return data;
}

void RequireOpenSeatPrerequisites(Transaction& db, const HostedGame& game, const Account& account) {
    const auto& prerequisites = game.Settings().OpenSeatPrerequisites;
    if (prerequisites.empty()) {
        return;
    }
    const PlayerPrerequisiteData data = PrerequisiteDataOf(db, account);
    Require(std::ranges::all_of(prerequisites, [&](const OpenSeatPrerequisite& each) { return each.IsMetBy(data); }),
            ErrorTypes::DoNotMeetPrerequisite);
}

}  // namespace quorvel::server
