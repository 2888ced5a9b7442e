#include "server/ladders/ladders.hpp"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "server/accounts/accounts.hpp"
#include "server/accounts/notices.hpp"
#include "server/games/end/game_results.hpp"
#include "server/games/game_access.hpp"
#include "server/games/lobby/arranged_game.hpp"
#include "server/games/maps/game_maps.hpp"
#include "server/games/store/game_store.hpp"
#include "server/net/server_core.hpp"
#include "server/store/stored_records.hpp"
#include "server/templates/template_store.hpp"
#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/exception_report.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/foundation/numbers/rounding.hpp"
#include "shared/foundation/text/phrases.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/model/settings/game_template.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/protocol/players/notifications.hpp"
#include "shared/protocol/requests/pushed_messages.hpp"

namespace quorvel::server {
namespace {

std::int64_t Now() {
    return std::int64_t{TimeZk::UtcNow().Ticks()};
}

constexpr double kStartingMean = 1500;
constexpr double kStartingDeviation = 350;
constexpr double kSettledDeviation = 50;
/// The teams and games that the community tab shows of each ladder.
constexpr int kTeamsInSection = 10;
constexpr int kGamesInSection = 5;
/// The teams and games that a ladder's page shows.
constexpr int kTeamsOnPage = 100;
constexpr int kGamesOnPage = 20;
/// A lone player looks this far down the standings for an opponent they are not playing already.
constexpr std::size_t kOpponentsLookedAt = 10;
/// Ladder games are played a turn a day or so, whatever the template's own clock.
constexpr TimeSpan kBootTime = TimeSpan::FromDays(3);

// The templates that the ladders start from, where the server holds their maps.
constexpr std::pair<LadderEnum, TemplateIDType> kBuiltInTemplates[] = {
    {LadderEnum::OneVersusOne, BuiltInTemplate::Strategic1v1},
    {LadderEnum::TwoVersusTwo, BuiltInTemplate::Strategic2v2},
    {LadderEnum::ThreeVersusThree, BuiltInTemplate::Strategic2v2},
    {LadderEnum::Seasonal, BuiltInTemplate::Default},
};

LadderTeam FromBlob(const Transaction& db, const Column& blob, const Column& version) {
    return FromStored<LadderTeam>(db, blob.getSpan(), version);
}

/// The rating shown is the estimate of the team's skill, so that a win always raises it and a loss lowers it.
int Shown(double mean, double /*deviation*/) {
    return SharedUtility::Round(std::max(0.0, mean));
}

/// The sides of a game of `2 * size` members taken best first, dealt so that neither side holds both the best and
/// the second best: 1 and 4 against 2 and 3, then 5 and 8 against 6 and 7, and so on.
int SideOf(std::size_t index) {
    const std::size_t inFour = index % 4;
    return inFour == 0 || inFour == 3 ? 0 : 1;
}

}  // namespace

void Ladders::DefineTemplate(Transaction& db, LadderIDType ladder, TemplateIDType templateID) {
    Require(Ladder::TryFromID(ladder).has_value() && ladder != Ladder::RealTimeLadder().ID(),
            ErrorTypes::LadderKeyNotFound);
    db.Execute(
        "INSERT INTO ladder_templates (ladder, template) VALUES (?, ?) ON CONFLICT (ladder) DO UPDATE SET "
        "template = excluded.template",
        {Id(ladder), Id(templateID)});
}

void Ladders::DefineBuiltInTemplates(ServerCore& core) {
    core.Db.Write([&](Transaction& db) {
        for (const auto& [ladder, templateID] : kBuiltInTemplates) {
            const LadderIDType id(static_cast<int>(ladder));
            const GameTemplate rules = BuiltInTemplate::GetBuiltInTemplate(templateID).Template();
            if (!db.Integer("SELECT 1 FROM ladder_templates WHERE ladder = ?", {Id(id)}) &&
                FindMap(core.Options, rules.MapID)) {
                DefineTemplate(db, id, templateID);
            }
        }
    });
}

// Teams.

std::optional<LadderTeam> Ladders::FindTeam(LadderIDType ladder, int season, PlayerIDType player) {
    Rows rows = _db.Query("SELECT record, version FROM ladder_teams WHERE ladder = ? AND season = ? AND account = ?",
                          {Id(ladder), std::int64_t{season}, Id(player)});
    if (rows.executeStep()) {
        return FromBlob(_db, rows.getColumn(0), rows.getColumn(1));
    }
    return std::nullopt;
}

LadderTeam Ladders::TeamOf(LadderIDType ladder, int season, PlayerIDType player) {
    if (std::optional<LadderTeam> found = FindTeam(ladder, season, player)) {
        return std::move(*found);
    }
    LadderTeam team{.CurrentRating = Shown(kStartingMean, kStartingDeviation),
                    .LadderSeasonID = LadderSeasonIDType(season),
                    .TrueSkillMean = kStartingMean,
                    .TrueSkillStandardDeviation = kStartingDeviation};
    const StoredRecord made = Stored(_db, team);
    _db.Execute(
        // A new team shows on its player's profile until they hide it.
        "INSERT INTO ladder_teams (ladder, season, account, record, rating, show_on_profile, version) VALUES (?, ?, ?, "
        "?, ?, 1, ?)",
        {Id(ladder), std::int64_t{season}, Id(player), made.Record, std::int64_t{team.CurrentRating}, made.Version});
    team.ID = LadderTeamIDType(static_cast<int>(_db.LastInsertRowID()));
    Save(ladder, season, player, team);
    return team;
}

void Ladders::Save(LadderIDType ladder, int season, PlayerIDType player, const LadderTeam& team) {
    const StoredRecord stored = Stored(_db, team);
    _db.Execute(
        "UPDATE ladder_teams SET record = ?, rating = ?, version = ? WHERE ladder = ? AND season = ? AND account = ?",
        {stored.Record, std::int64_t{team.CurrentRating}, stored.Version, Id(ladder), std::int64_t{season},
         Id(player)});
}

// Seasons.

int Ladders::LatestSeason(LadderIDType ladder) {
    if (ladder != LadderIDType(static_cast<int>(LadderEnum::Seasonal))) {
        return kNoSeason;
    }
    return static_cast<int>(
        _db.Integer("SELECT COALESCE(MAX(number), 1) FROM ladder_seasons WHERE ladder = ?", {Id(ladder)}).value_or(1));
}

int Ladders::CurrentSeason(LadderIDType ladder) {
    if (ladder != LadderIDType(static_cast<int>(LadderEnum::Seasonal))) {
        return kNoSeason;
    }
    const std::int64_t now = Now();
    Rows rows = _db.Query("SELECT number, started FROM ladder_seasons WHERE ladder = ? ORDER BY number DESC LIMIT 1",
                          {Id(ladder)});
    if (!rows.executeStep()) {
        _db.Execute("INSERT INTO ladder_seasons (ladder, number, started) VALUES (?, 1, ?)", {Id(ladder), now});
        return 1;
    }
    const int number = rows.getColumn(0).getInt();
    const std::int64_t started = rows.getColumn(1).getInt64();
    const std::int64_t length = kSeasonLength.Ticks();
    if (now - started < length) {
        return number;
    }
    // Seasons follow one another without a gap, however long the server was away.
    const std::int64_t passed = (now - started) / length;
    const int next = number + 1;
    _db.Execute("INSERT INTO ladder_seasons (ladder, number, started) VALUES (?, ?, ?)",
                {Id(ladder), std::int64_t{next}, started + passed * length});
    std::vector<std::pair<PlayerIDType, int>> goingOn;
    std::vector<PlayerIDType> seasonWinners;
    {
        Rows teams = _db.Query("SELECT account, record, version FROM ladder_teams WHERE ladder = ? AND season = ?",
                               {Id(ladder), std::int64_t{number}});
        while (teams.executeStep()) {
            const LadderTeam team = FromBlob(_db, teams.getColumn(1), teams.getColumn(2));
            const PlayerIDType player(teams.getColumn(0).getInt());
            if (LadderPage::IsPlaying(team)) {
                goingOn.emplace_back(player, team.DesiredGamesAtOnce);
            }
            if (team.CurrentRank == 1) {
                seasonWinners.push_back(player);
            }
        }
    }
    for (const auto& [player, gamesAtOnce] : goingOn) {
        LadderTeam team = TeamOf(ladder, next, player);
        team.DesiredGamesAtOnce = gamesAtOnce;
        Save(ladder, next, player, team);
    }
    // Those first as the season ended have won it.
    Accounts accounts(_db);
    for (const PlayerIDType player : seasonWinners) {
        std::optional<Account> account = accounts.Find(player);
        if (account && !account->Deleted &&
            EarnAchievement(_db, *account, AchievementEnum::WonSeasonalLadder, std::nullopt)) {
            accounts.Save(*account);
        }
    }
    return next;
}

// Joining and leaving.

void Ladders::Join(PlayerIDType player, LadderIDType ladderID, int gamesAtOnce) {
    const std::optional<Ladder> ladder = Ladder::TryFromID(ladderID);
    Require(ladder && ladderID != Ladder::RealTimeLadder().ID(), ErrorTypes::LadderKeyNotFound);
    Require(gamesAtOnce >= 1 && gamesAtOnce <= LadderPage::kMostGamesAtOnce, ErrorTypes::SimultaneousGamesOutOfRange);
    Require(Accounts(_db).Get(player).Email.has_value(), ErrorTypes::CannotJoinLadderIfNotSignedUp);
    const int season = CurrentSeason(ladderID);
    LadderTeam team = TeamOf(ladderID, season, player);
    const bool rejoined = team.Inactive;
    team.Inactive = false;
    team.DesiredGamesAtOnce = gamesAtOnce;
    Save(ladderID, season, player, team);
    if (rejoined) {
        Rank(ladderID, season);
    }
}

void Ladders::Leave(PlayerIDType player, LadderIDType ladderID) {
    Require(Ladder::TryFromID(ladderID).has_value(), ErrorTypes::LadderKeyNotFound);
    const int season = CurrentSeason(ladderID);
    std::optional<LadderTeam> team = FindTeam(ladderID, season, player);
    Require(team && LadderPage::IsPlaying(*team), ErrorTypes::CannotLeaveLadderNotIn);
    team->Inactive = true;
    team->DesiredGamesAtOnce = 0;
    Save(ladderID, season, player, *team);
    Rank(ladderID, season);
}

bool Ladders::PlaysAny(PlayerIDType player) {
    for (const Ladder& ladder : Ladder::All()) {
        const std::optional<LadderTeam> team = FindTeam(ladder.ID(), LatestSeason(ladder.ID()), player);
        if (team && LadderPage::IsPlaying(*team)) {
            return true;
        }
    }
    return false;
}

// Results.

void Ladders::RecordGame(const HostedGame& game, const std::vector<const GamePlayer*>& humans) {
    const std::optional<LadderIDType> ladderID = game.Settings().LadderID;
    const std::optional<Ladder> ladder = ladderID ? Ladder::TryFromID(*ladderID) : std::nullopt;
    if (!ladder) {
        return;
    }
    // A game that ends counts no longer against its teams' games at once, whether or not it moves their ratings.
    _db.Execute("UPDATE ladder_matches SET finished = ? WHERE game = ? AND finished IS NULL",
                {Now(), Id(game.Game.ID)});
    const std::optional<std::int64_t> madeIn =
        _db.Integer("SELECT season FROM ladder_matches WHERE game = ?", {Id(game.Game.ID)});
    const int season = madeIn ? static_cast<int>(*madeIn) : CurrentSeason(ladder->ID());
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
        winning.push_back(TeamOf(ladder->ID(), season, player));
    }
    for (const PlayerIDType player : losers) {
        losing.push_back(TeamOf(ladder->ID(), season, player));
    }
    if (_db.Execute(
            "INSERT OR IGNORE INTO ladder_games (ladder, season, game, finished, winner) VALUES (?, ?, ?, ?, ?)",
            {Id(ladder->ID()), std::int64_t{season}, Id(game.Game.ID), Now(), Id(winning.front().ID)}) == 0) {
        return;
    }
    // Games that quick-match made are listed among the ladder's games as well as those that the ladder made.
    _db.Execute("INSERT OR IGNORE INTO ladder_matches (game, ladder, season, created, finished) VALUES (?, ?, ?, ?, ?)",
                {Id(game.Game.ID), Id(ladder->ID()), std::int64_t{season}, Now(), Now()});
    _db.Execute("UPDATE ladder_matches SET winner = ? WHERE game = ?", {Id(winning.front().ID), Id(game.Game.ID)});
    for (const auto& [side, teams] : {std::pair{0, &winning}, std::pair{1, &losing}}) {
        for (const LadderTeam& team : *teams) {
            _db.Execute("INSERT OR IGNORE INTO ladder_match_teams (game, team, side) VALUES (?, ?, ?)",
                        {Id(game.Game.ID), Id(team.ID), std::int64_t{side}});
            _db.Execute("UPDATE ladder_teams SET games = games + 1 WHERE id = ?", {Id(team.ID)});
        }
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
    Dictionary<PlayerIDType, int> rankBefore;
    for (std::size_t i = 0; i < winners.size(); ++i) {
        rankBefore[winners[i]] = winning[i].CurrentRank;
        move(winning[i], 1);
        Save(ladder->ID(), season, winners[i], winning[i]);
    }
    for (std::size_t i = 0; i < losers.size(); ++i) {
        rankBefore[losers[i]] = losing[i].CurrentRank;
        move(losing[i], -1);
        Save(ladder->ID(), season, losers[i], losing[i]);
    }
    Rank(ladder->ID(), season);
    TellOfNewRanks(*ladder, season, rankBefore);
}

/// Those whose own game moved them are told where it put them; a team that others pass by is not.
void Ladders::TellOfNewRanks(const Ladder& ladder, int season, const Dictionary<PlayerIDType, int>& rankBefore) {
    for (const auto& [player, before] : rankBefore) {
        const int now = TeamOf(ladder.ID(), season, player).CurrentRank;
        if (now == before || now == Ladder::NotRanked) {
            continue;
        }
        const std::string place = fmt::format("{}{}", now, SharedUtility::NumberSuffix(now));
        const std::string subject =
            before == Ladder::NotRanked
                ? fmt::format("You are now ranked {} on the {} ladder", place, ladder.Name)
                : fmt::format("You moved {} to {} on the {} ladder", now < before ? "up" : "down", place, ladder.Name);
        LeaveNotice(_db, player, NotificationType::GetByID("LadderRank"), subject,
                    {{"LadderID", ladder.ID().GetValue()},
                     {"Url", Ladder::LinkToLadder("/", ladder.ID())},
                     {"UrlText", "View the ladder"}});
    }
}

/// Only teams that play the ladder and have finished a game of it are ranked; the others are unranked.
void Ladders::Rank(LadderIDType ladder, int season) {
    std::vector<std::pair<std::int64_t, LadderTeam>> teams;
    std::vector<bool> counted;
    Rows rows = _db.Query(
        "SELECT account, record, games, version FROM ladder_teams WHERE ladder = ? AND season = ? ORDER BY rating "
        "DESC, "
        "id",
        {Id(ladder), std::int64_t{season}});
    while (rows.executeStep()) {
        teams.emplace_back(rows.getColumn(0).getInt64(), FromBlob(_db, rows.getColumn(1), rows.getColumn(3)));
        counted.push_back(rows.getColumn(2).getInt() > 0 && !teams.back().second.Inactive);
    }
    int rank = 0;
    int place = 0;
    int previousRating = -1;
    for (std::size_t at = 0; at < teams.size(); ++at) {
        LadderTeam& team = teams[at].second;
        int newRank = Ladder::NotRanked;
        if (counted[at]) {
            ++place;
            // Teams of one rating share its rank.
            if (team.CurrentRating != previousRating) {
                rank = place;
                previousRating = team.CurrentRating;
            }
            newRank = rank;
        }
        if (team.CurrentRank == newRank) {
            continue;
        }
        team.CurrentRank = newRank;
        if (newRank != Ladder::NotRanked) {
            team.BestRank = team.BestRank == 0 ? newRank : std::min(team.BestRank, newRank);
        }
        const PlayerIDType player(static_cast<int>(teams[at].first));
        Save(ladder, season, player, team);
        if (newRank == 1) {
            EarnFirstPlace(ladder, player);
        }
    }
}

/// Each ladder but the seasonal one, whose trophy is for winning a season, gives one for reaching first place.
void Ladders::EarnFirstPlace(LadderIDType ladder, PlayerIDType player) {
    std::optional<AchievementEnum> trophy;
    switch (static_cast<LadderEnum>(ladder.GetValue())) {
        case LadderEnum::OneVersusOne: trophy = AchievementEnum::RankedFirstOn1v1Ladder; break;
        case LadderEnum::TwoVersusTwo: trophy = AchievementEnum::RankedFirstOn2v2Ladder; break;
        case LadderEnum::ThreeVersusThree: trophy = AchievementEnum::RankedFirstOn3v3Ladder; break;
        case LadderEnum::RealTime: trophy = AchievementEnum::RankedFirstOnRTLadder; break;
        case LadderEnum::Seasonal: break;
    }
    Accounts accounts(_db);
    std::optional<Account> account = accounts.Find(player);
    if (trophy && account && !account->Deleted && EarnAchievement(_db, *account, *trophy, std::nullopt)) {
        accounts.Save(*account);
    }
}

// What players read.

namespace {

constexpr std::string_view kLadderStatsSql =
    "SELECT ladder, season, record, show_on_profile, version FROM ladder_teams WHERE account = ? ORDER BY ladder, "
    "season";

}  // namespace

void Ladders::StatsAhead(PlayerIDType player) {
    _db.Ahead(kLadderStatsSql, {Id(player)});
}

std::vector<LadderStat> Ladders::StatsOf(PlayerIDType player) {
    std::vector<LadderStat> stats;
    Rows rows = _db.Query(kLadderStatsSql, {Id(player)});
    while (rows.executeStep()) {
        stats.push_back({.LadderID = LadderIDType(rows.getColumn(0).getInt()),
                         .SeasonNumber = rows.getColumn(1).getInt(),
                         .ShowOnProfile = rows.getColumn(3).getInt() != 0,
                         .Team = FromBlob(_db, rows.getColumn(2), rows.getColumn(4))});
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

void Ladders::Name(LadderTeamIDType team, Dictionary<LadderTeamIDType, std::string>& names) {
    if (names.contains(team)) {
        return;
    }
    const std::optional<std::int64_t> account =
        _db.Integer("SELECT account FROM ladder_teams WHERE id = ?", {Id(team)});
    const std::optional<Account> found =
        account ? Accounts(_db).Find(PlayerIDType(static_cast<int>(*account))) : std::nullopt;
    if (found && !found->Deleted) {
        names[team] = found->Player.DisplayName(std::nullopt);
    }
}

std::vector<LadderTeam> Ladders::RankedTeams(LadderIDType ladder, int season, int count) {
    std::vector<LadderTeam> teams;
    Rows rows =
        _db.Query("SELECT record, version FROM ladder_teams WHERE ladder = ? AND season = ? ORDER BY rating DESC, id",
                  {Id(ladder), std::int64_t{season}});
    while (static_cast<int>(teams.size()) < count && rows.executeStep()) {
        LadderTeam team = FromBlob(_db, rows.getColumn(0), rows.getColumn(1));
        if (team.CurrentRank != Ladder::NotRanked) {
            teams.push_back(std::move(team));
        }
    }
    return teams;
}

std::vector<LadderGameInfo> Ladders::RecentGames(LadderIDType ladder, int season, int count) {
    std::vector<LadderGameInfo> games;
    std::vector<std::optional<std::int64_t>> winners;
    {
        Rows rows = _db.Query(
            "SELECT game, finished, winner FROM ladder_matches WHERE ladder = ? AND season = ? ORDER BY created DESC, "
            "game DESC LIMIT ?",
            {Id(ladder), std::int64_t{season}, std::int64_t{count}});
        while (rows.executeStep()) {
            const GameIDType game(rows.getColumn(0).getInt());
            LadderGameInfo info{.Game = {.GameID = game,
                                         .ID = LadderGameIDType(game.GetValue()),
                                         .LadderSeasonID = LadderSeasonIDType(season)}};
            if (!rows.getColumn(1).isNull()) {
                info.Game.FinishedOn = DateTime(rows.getColumn(1).getInt64(), DateTimeKind::Utc);
            }
            winners.push_back(rows.getColumn(2).isNull() ? std::nullopt : std::optional(rows.getColumn(2).getInt64()));
            games.push_back(std::move(info));
        }
    }
    for (std::size_t at = 0; at < games.size(); ++at) {
        Rows teams = _db.Query(
            "SELECT t.id, t.record, t.version FROM ladder_match_teams m JOIN ladder_teams t ON t.id = m.team WHERE "
            "m.game = ? "
            "ORDER BY m.side, t.id",
            {Id(games[at].Game.GameID)});
        while (teams.executeStep()) {
            LadderTeam team = FromBlob(_db, teams.getColumn(1), teams.getColumn(2));
            // The team as it is now, under the number it was given, which the record kept may lack.
            team.ID = LadderTeamIDType(teams.getColumn(0).getInt());
            if (winners[at] == teams.getColumn(0).getInt64()) {
                games[at].WinningTeam = team;
            }
            games[at].Teams.push_back(std::move(team));
        }
    }
    return games;
}

CommunityTabLadder Ladders::Section(LadderIDType ladder, Dictionary<LadderTeamIDType, std::string>& names) {
    const int season = LatestSeason(ladder);
    CommunityTabLadder section{.Games = RecentGames(ladder, season, kGamesInSection),
                               .LadderID = ladder,
                               .SeasonID = LadderSeasonIDType(season),
                               .Teams = RankedTeams(ladder, season, kTeamsInSection)};
    for (const LadderTeam& team : section.Teams) {
        Name(team.ID, names);
    }
    for (const LadderGameInfo& game : section.Games) {
        for (const LadderTeam& team : game.Teams) {
            Name(team.ID, names);
        }
    }
    return section;
}

LadderPage Ladders::Page(LadderIDType ladderID, std::optional<PlayerIDType> reader) {
    Require(Ladder::TryFromID(ladderID).has_value(), ErrorTypes::LadderKeyNotFound);
    const int season = LatestSeason(ladderID);
    LadderPage page{
        .Games = RecentGames(ladderID, season, kGamesOnPage),
        .LadderID = ladderID,
        .NumTeams = static_cast<int>(_db.Integer("SELECT COUNT(*) FROM ladder_teams WHERE ladder = ? AND season = ?",
                                                 {Id(ladderID), std::int64_t{season}})
                                         .value_or(0)),
        .SeasonNumber = season,
        .Teams = RankedTeams(ladderID, season, kTeamsOnPage)};
    if (season != kNoSeason) {
        if (const std::optional<std::int64_t> started =
                _db.Integer("SELECT started FROM ladder_seasons WHERE ladder = ? AND number = ?",
                            {Id(ladderID), std::int64_t{season}})) {
            page.SeasonEndsOn = DateTime(*started + kSeasonLength.Ticks(), DateTimeKind::Utc);
        }
    }
    if (reader) {
        page.MyTeam = FindTeam(ladderID, season, *reader);
    }
    if (const std::optional<std::int64_t> templateID =
            _db.Integer("SELECT template FROM ladder_templates WHERE ladder = ?", {Id(ladderID)})) {
        if (const auto played = Templates(_db).Find(TemplateIDType(static_cast<int>(*templateID)))) {
            page.TemplateName = played->TemplateName;
        }
    }
    for (const LadderTeam& team : page.Teams) {
        Name(team.ID, page.TeamNames);
    }
    for (const LadderGameInfo& game : page.Games) {
        for (const LadderTeam& team : game.Teams) {
            Name(team.ID, page.TeamNames);
        }
    }
    if (page.MyTeam) {
        Name(page.MyTeam->ID, page.TeamNames);
    }
    return page;
}

// Making games.

std::vector<Ladders::Member> Ladders::MembersWithRoom(LadderIDType ladder, int season) {
    std::vector<Member> members;
    Rows rows = _db.Query(
        "SELECT t.account, t.record, t.id, (SELECT COUNT(*) FROM ladder_match_teams mt JOIN ladder_matches m ON "
        "m.game = mt.game WHERE mt.team = t.id AND m.finished IS NULL), t.version FROM ladder_teams t WHERE t.ladder = "
        "? AND "
        "t.season = ? ORDER BY t.rating DESC, t.id",
        {Id(ladder), std::int64_t{season}});
    while (rows.executeStep()) {
        LadderTeam team = FromBlob(_db, rows.getColumn(1), rows.getColumn(4));
        team.ID = LadderTeamIDType(rows.getColumn(2).getInt());
        const int room = team.DesiredGamesAtOnce - rows.getColumn(3).getInt();
        if (LadderPage::IsPlaying(team) && room > 0) {
            members.push_back({rows.getColumn(0).getInt64(), std::move(team), room});
        }
    }
    std::erase_if(members, [&](const Member& member) {
        const std::optional<Account> account = Accounts(_db).Find(PlayerIDType(static_cast<int>(member.Account)));
        return !account || account->Deleted;
    });
    return members;
}

bool Ladders::PlayingEachOther(const Member& one, const Member& other) {
    return _db
        .Integer(
            "SELECT 1 FROM ladder_match_teams a JOIN ladder_match_teams b ON a.game = b.game JOIN ladder_matches m ON "
            "m.game = a.game WHERE a.team = ? AND b.team = ? AND m.finished IS NULL",
            {Id(one.Team.ID), Id(other.Team.ID)})
        .has_value();
}

int Ladders::MakeGames(ServerCore& core, AfterCommitActions& after, LadderIDType ladderID) {
    const std::optional<Ladder> ladder = Ladder::TryFromID(ladderID);
    if (!ladder || ladderID == Ladder::RealTimeLadder().ID() ||
        !_db.Integer("SELECT 1 FROM ladder_templates WHERE ladder = ?", {Id(ladderID)})) {
        return 0;
    }
    const int season = CurrentSeason(ladderID);
    std::vector<Member> members = MembersWithRoom(ladderID, season);
    const std::size_t perGame = 2 * static_cast<std::size_t>(ladder->TeamSize);
    int made = 0;
    while (made < kMostGamesPerPass) {
        std::vector<Member*> open;
        for (Member& member : members) {
            if (member.Room > 0) {
                open.push_back(&member);
            }
        }
        std::vector<Member*> chosen;
        if (ladder->TeamSize == 1) {
            for (std::size_t i = 0; i < open.size() && chosen.empty(); ++i) {
                for (std::size_t j = i + 1; j < open.size() && j <= i + kOpponentsLookedAt; ++j) {
                    if (!PlayingEachOther(*open[i], *open[j])) {
                        chosen = {open[i], open[j]};
                        break;
                    }
                }
            }
        } else if (open.size() >= perGame) {
            chosen.assign(open.begin(), open.begin() + static_cast<std::ptrdiff_t>(perGame));
        }
        if (chosen.empty()) {
            break;
        }
        std::vector<std::vector<const Member*>> sides(2);
        for (std::size_t at = 0; at < chosen.size(); ++at) {
            sides[static_cast<std::size_t>(SideOf(at))].push_back(chosen[at]);
        }
        if (!MakeGame(core, after, *ladder, season, sides)) {
            break;
        }
        for (Member* member : chosen) {
            --member->Room;
        }
        ++made;
    }
    return made;
}

std::optional<GameIDType> Ladders::MakeGame(ServerCore& core, AfterCommitActions& after, const Ladder& ladder,
                                            int season, const std::vector<std::vector<const Member*>>& sides) {
    const TemplateIDType templateID(static_cast<int>(
        _db.Integer("SELECT template FROM ladder_templates WHERE ladder = ?", {Id(ladder.ID())}).value()));
    const std::size_t pushes = after.size();
    _db.Execute("SAVEPOINT ladder_game");
    try {
        const std::shared_ptr<const GameTemplate> played = Templates(_db).Get(templateID);
        GameStartSettings settings = GameStartSettings::CreateFromTemplate(*played, false);
        settings.Name = ladder.IsSeasonal() ? fmt::format("{} Ladder, season {}", ladder.Name, season)
                                            : fmt::format("{} Ladder", ladder.Name);
        settings.RankedGame = true;
        settings.RealTimeGame = false;
        settings.DirectBootTime = settings.AutoBootTime = kBootTime;
        settings.InitialBank = TimeSpan();
        settings.BankingBootTimes.reset();
        std::vector<std::vector<PlayerIDType>> players;
        for (const auto& side : sides) {
            auto& seats = players.emplace_back();
            for (const Member* member : side) {
                seats.emplace_back(static_cast<int>(member->Account));
            }
        }
        const GameIDType id = MakeArrangedGame(core, _db, after, settings, players,
                                               [&](GameSettings& made) { made.LadderID = ladder.ID(); });
        _db.Execute("INSERT INTO ladder_matches (game, ladder, season, created) VALUES (?, ?, ?, ?)",
                    {Id(id), Id(ladder.ID()), std::int64_t{season}, Now()});
        for (std::size_t side = 0; side < sides.size(); ++side) {
            for (const Member* member : sides[side]) {
                _db.Execute("INSERT INTO ladder_match_teams (game, team, side) VALUES (?, ?, ?)",
                            {Id(id), Id(member->Team.ID), std::int64_t{static_cast<int>(side)}});
            }
        }
        _db.Execute("RELEASE ladder_game");
        // Its players hear of it at once on every device, where their lists of games and the ladder's page catch up.
        for (const auto& seats : players) {
            for (const PlayerIDType player : seats) {
                after.push_back(
                    [&core, player, frame = Message::HandleGameUpdated.Frame(id, false, true, std::nullopt)] {
                        core.Sockets.Push(MyGamesChannel(player), frame);
                    });
            }
        }
        return id;
    } catch (const std::exception& error) {
        _db.Execute("ROLLBACK TO ladder_game");
        _db.Execute("RELEASE ladder_game");
        after.resize(pushes);
        core.LogWarning("No game of the {} ladder could be made: {}", ladder.Name,
                        SharedUtility::FormatException(error));
        return std::nullopt;
    }
}

}  // namespace quorvel::server
