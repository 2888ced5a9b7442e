#include "server/ladders/ladders.hpp"

#include <algorithm>
#include <cmath>

#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/foundation/numbers/rounding.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/model/settings/game_settings.hpp"

namespace quorvel::server {
namespace {

constexpr double kStartingMean = 1500;
constexpr double kStartingDeviation = 350;
constexpr double kSettledDeviation = 50;

LadderTeam FromBlob(const SQLite::Column& blob) {
    return DeserializeBinaryHelper<LadderTeam>(
        ByteSpan(static_cast<const std::uint8_t*>(blob.getBlob()), static_cast<std::size_t>(blob.getBytes())));
}

/// The rating shown is the estimate of the team's skill, so that a win always raises it and a loss lowers it.
int Shown(double mean, double /*deviation*/) {
    return SharedUtility::Round(std::max(0.0, mean));
}

}  // namespace

LadderTeam Ladders::TeamOf(LadderIDType ladder, PlayerIDType player) {
    Rows rows = _db.Query("SELECT record FROM ladder_teams WHERE ladder = ? AND season = ? AND account = ?",
                          {Id(ladder), std::int64_t{kSeason}, Id(player)});
    if (rows.executeStep()) {
        return FromBlob(rows.getColumn(0));
    }
    LadderTeam team{.CurrentRating = Shown(kStartingMean, kStartingDeviation),
                    .LadderSeasonID = LadderSeasonIDType(kSeason),
                    .TrueSkillMean = kStartingMean,
                    .TrueSkillStandardDeviation = kStartingDeviation};
    _db.Execute(
        "INSERT INTO ladder_teams (ladder, season, account, record, rating) VALUES (?, ?, ?, ?, ?)",
        {Id(ladder), std::int64_t{kSeason}, Id(player), SerializeBinaryHelper(team), std::int64_t{team.CurrentRating}});
    team.ID = LadderTeamIDType(static_cast<int>(_db.LastInsertRowID()));
    Save(ladder, player, team);
    return team;
}

void Ladders::Save(LadderIDType ladder, PlayerIDType player, const LadderTeam& team) {
    _db.Execute(
        "UPDATE ladder_teams SET record = ?, rating = ? WHERE ladder = ? AND season = ? AND account = ?",
        {SerializeBinaryHelper(team), std::int64_t{team.CurrentRating}, Id(ladder), std::int64_t{kSeason}, Id(player)});
}

void Ladders::RecordGame(const HostedGame& game, const std::vector<const GamePlayer*>& humans) {
    const std::optional<LadderIDType> ladderID = game.Settings().LadderID;
    const std::optional<Ladder> ladder = ladderID ? Ladder::TryFromID(*ladderID) : std::nullopt;
    if (!ladder) {
        return;
    }
    // The sides, each a team of the ladder's size or a lone player on a ladder of one.
    Dictionary<int, std::vector<PlayerIDType>> sides;
    int alone = -1;
    for (const GamePlayer* seat : humans) {
        const int side = seat->Team == NoTeam ? alone-- : seat->Team.GetValue();
        sides[side].push_back(*seat->PlayerID);
    }
    if (sides.size() != 2 || std::ranges::any_of(Values(sides), [&](const auto& side) {
            return static_cast<int>(side.size()) != ladder->TeamSize;
        })) {
        return;
    }
    const auto wonBy = [&](const std::vector<PlayerIDType>& side) {
        return std::ranges::all_of(side, [&](PlayerIDType player) {
            return std::ranges::any_of(humans, [&](const GamePlayer* seat) {
                return seat->PlayerID == player && seat->State == GamePlayerState::Won;
            });
        });
    };
    const std::vector<PlayerIDType>& first = sides.begin()->second;
    const std::vector<PlayerIDType>& second = std::next(sides.begin())->second;
    if (wonBy(first) == wonBy(second)) {
        return;
    }
    const std::vector<PlayerIDType>& winners = wonBy(first) ? first : second;
    const std::vector<PlayerIDType>& losers = wonBy(first) ? second : first;
    std::vector<LadderTeam> winning, losing;
    for (const PlayerIDType player : winners) {
        winning.push_back(TeamOf(ladder->ID(), player));
    }
    for (const PlayerIDType player : losers) {
        losing.push_back(TeamOf(ladder->ID(), player));
    }
    if (_db.Execute(
            "INSERT OR IGNORE INTO ladder_games (ladder, season, game, finished, winner) VALUES (?, ?, ?, ?, ?)",
            {Id(ladder->ID()), std::int64_t{kSeason}, Id(game.Game.ID), TimeZk::UtcNow().Ticks(),
             Id(winning.front().ID)}) == 0) {
        return;
    }
    // An Elo step between the sides' average estimates, whose size shrinks as each player's estimate settles.
    const auto mean = [](const std::vector<LadderTeam>& side) {
        double total = 0;
        for (const LadderTeam& team : side) {
            total += team.TrueSkillMean.value_or(kStartingMean);
        }
        return total / static_cast<double>(side.size());
    };
    const double expected = 1 / (1 + std::pow(10.0, (mean(losing) - mean(winning)) / 400));
    const auto move = [&](LadderTeam& team, double sign) {
        const double step =
            16 + 48 * std::min(1.0, team.TrueSkillStandardDeviation.value_or(kStartingDeviation) / kStartingDeviation);
        team.TrueSkillMean = team.TrueSkillMean.value_or(kStartingMean) + sign * step * (1 - expected);
        team.TrueSkillStandardDeviation =
            std::max(kSettledDeviation, team.TrueSkillStandardDeviation.value_or(kStartingDeviation) * 0.93);
        team.CurrentRating = Shown(*team.TrueSkillMean, *team.TrueSkillStandardDeviation);
        team.BestRating = std::max(team.BestRating, team.CurrentRating);
    };
    for (std::size_t i = 0; i < winners.size(); ++i) {
        move(winning[i], 1);
        Save(ladder->ID(), winners[i], winning[i]);
    }
    for (std::size_t i = 0; i < losers.size(); ++i) {
        move(losing[i], -1);
        Save(ladder->ID(), losers[i], losing[i]);
    }
    Rank(ladder->ID());
}

void Ladders::Rank(LadderIDType ladder) {
    std::vector<std::pair<std::int64_t, LadderTeam>> teams;
    Rows rows =
        _db.Query("SELECT account, record FROM ladder_teams WHERE ladder = ? AND season = ? ORDER BY rating DESC, id",
                  {Id(ladder), std::int64_t{kSeason}});
    while (rows.executeStep()) {
        teams.emplace_back(rows.getColumn(0).getInt64(), FromBlob(rows.getColumn(1)));
    }
    int rank = 0;
    int previousRating = -1;
    for (std::size_t at = 0; at < teams.size(); ++at) {
        LadderTeam& team = teams[at].second;
        // Teams of one rating share its rank.
        if (team.CurrentRating != previousRating) {
            rank = static_cast<int>(at) + 1;
            previousRating = team.CurrentRating;
        }
        if (team.CurrentRank == rank) {
            continue;
        }
        team.CurrentRank = rank;
        team.BestRank = team.BestRank == 0 ? rank : std::min(team.BestRank, rank);
        Save(ladder, PlayerIDType(static_cast<int>(teams[at].first)), team);
    }
}

std::vector<LadderStat> Ladders::StatsOf(PlayerIDType player) {
    std::vector<LadderStat> stats;
    Rows rows =
        _db.Query("SELECT ladder, season, record, show_on_profile FROM ladder_teams WHERE account = ? ORDER BY ladder",
                  {Id(player)});
    while (rows.executeStep()) {
        stats.push_back({.LadderID = LadderIDType(rows.getColumn(0).getInt()),
                         .SeasonNumber = rows.getColumn(1).getInt(),
                         .ShowOnProfile = rows.getColumn(3).getInt() != 0,
                         .Team = FromBlob(rows.getColumn(2))});
    }
    return stats;
}

std::vector<LadderStat> Ladders::ShownOnProfile(PlayerIDType player) {
    std::vector<LadderStat> stats = StatsOf(player);
    std::erase_if(stats, [](const LadderStat& stat) { return !stat.ShowOnProfile; });
    return stats;
}

void Ladders::ShowOnProfile(PlayerIDType player, LadderTeamIDType team, bool show) {
    Require(_db.Execute("UPDATE ladder_teams SET show_on_profile = ? WHERE id = ? AND account = ?",
                        {std::int64_t{show ? 1 : 0}, Id(team), Id(player)}) == 1,
            ErrorTypes::LadderTeamKeyNotFound);
}

std::vector<CommunityTabLadder> Ladders::Standings(int most, Dictionary<LadderTeamIDType, std::string>& names) {
    std::vector<CommunityTabLadder> standings;
    // A team is named for its player; on a team ladder each player keeps a team of their own.
    const auto named = [&](const SQLite::Column& record, const SQLite::Column& name) {
        LadderTeam team = FromBlob(record);
        names.emplace(team.ID, name.getString());
        return team;
    };
    for (const Ladder& ladder : Ladder::All()) {
        CommunityTabLadder shown{.LadderID = ladder.ID(), .SeasonID = LadderSeasonIDType(kSeason)};
        Rows teams = _db.Query(
            "SELECT t.record, a.name FROM ladder_teams t JOIN accounts a ON a.id = t.account "
            "WHERE t.ladder = ? AND t.season = ? ORDER BY t.rating DESC, t.id LIMIT ?",
            {Id(ladder.ID()), std::int64_t{kSeason}, std::int64_t{most}});
        while (teams.executeStep()) {
            shown.Teams.push_back(named(teams.getColumn(0), teams.getColumn(1)));
        }
        Rows games = _db.Query(
            "SELECT game, finished, winner FROM ladder_games WHERE ladder = ? AND season = ? "
            "ORDER BY finished DESC, id DESC LIMIT ?",
            {Id(ladder.ID()), std::int64_t{kSeason}, std::int64_t{most}});
        while (games.executeStep()) {
            LadderGameInfo info{.Game = {.FinishedOn = DateTime(games.getColumn(1).getInt64(), DateTimeKind::Utc),
                                         .GameID = GameIDType(games.getColumn(0).getInt())}};
            Rows sides = _db.Query(
                "SELECT t.record, a.name FROM game_members m JOIN ladder_teams t ON t.account = m.account "
                "JOIN accounts a ON a.id = m.account WHERE m.game = ? AND t.ladder = ? AND t.season = ? ORDER BY t.id",
                {Id(info.Game.GameID), Id(ladder.ID()), std::int64_t{kSeason}});
            while (sides.executeStep()) {
                LadderTeam team = named(sides.getColumn(0), sides.getColumn(1));
                if (!games.getColumn(2).isNull() && team.ID.GetValue() == games.getColumn(2).getInt()) {
                    info.WinningTeam = team;
                }
                info.Teams.push_back(std::move(team));
            }
            shown.Games.push_back(std::move(info));
        }
        standings.push_back(std::move(shown));
    }
    return standings;
}

}  // namespace quorvel::server
