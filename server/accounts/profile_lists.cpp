/*
 * Answers which games, tournaments and levels a player may mark or show, and keeps the favourite
 * marks, all inside the caller's transaction. The two setters check that the player took part and
 * that the limit holds before they insert; the two choice functions merge recent play with marks
 * that may be older. For a profile, one tagged statement brings several lists at once and
 * AddProfileLists sorts its rows out by kind. ReadProfileListsAhead sends the same statements
 * beforehand, so both build their SQL and values through shared helpers and have to change
 * together. Tournament names and places come from loading the tournament itself, and one that is
 * gone drops out of the lists.
 */
#include "server/accounts/profile_lists.hpp"

#include <fmt/format.h>

#include "server/accounts/coin_leaderboard.hpp"
#include "server/levels/community_levels.hpp"
#include "server/levels/level_progress.hpp"
#include "server/net/call.hpp"
#include "server/store/stored_records.hpp"
#include "server/templates/template_store.hpp"
#include "server/tournaments/tournaments.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/model/game/game_enums.hpp"
#include "shared/model/settings/game_template.hpp"
#include "shared/model/settings/template_category.hpp"
#include "shared/model/templates/single_player_level_data.hpp"
#include "shared/protocol/games/game_info.hpp"
#include "shared/protocol/tournaments/tournament.hpp"

namespace quorvel::server {
namespace {

// The lists that a player chooses favourites from are of the most recent ones, so that neither the reply nor the
// reading of tournaments grows with a long career.
constexpr int kMostGamesToChooseFrom = 1000;
// Lower than the limit for games because a tournament offered is loaded through
// `Tournaments::Get`, while games take their id and name straight from one query.
constexpr int kMostTournamentsToChooseFrom = 200;
// Cuts the levels shown, but not the read of which levels were beaten.
constexpr int kMostLevelsShown = 100;
constexpr int kMostCommonGames = 500;

/// The seats of games that the player played: not those that they were only invited to, declined or were removed
/// from by the host before the start.
std::string PlayedSeatCondition() {
    // The text names the alias `m`, so a statement that uses it must call `game_members` by that
    // alias. The states are written in as numbers rather than bound, which leaves the caller's own
    // placeholders in their order. A state that is not listed here counts as played.
    return fmt::format("m.state NOT IN ({}, {}, {})", static_cast<int>(GamePlayerState::Invited),
                       static_cast<int>(GamePlayerState::Declined), static_cast<int>(GamePlayerState::RemovedByHost));
}

bool PlayedInGame(Transaction& db, PlayerIDType player, GameIDType game) {
    return db
        .Integer(fmt::format("SELECT 1 FROM game_members m WHERE m.account = ? AND m.game = ? AND {}",
                             PlayedSeatCondition()),
                 {Id(player), Id(game)})
        .has_value();
}

// Stricter than the test for games: the one state accepted is Playing, so any other state in the
// tournament does not count as joined.
bool JoinedTournament(Transaction& db, PlayerIDType player, int tournament) {
    return db
        .Integer("SELECT 1 FROM tournament_players WHERE account = ? AND tournament = ? AND state = ?",
                 {Id(player), std::int64_t{tournament}, std::int64_t{static_cast<int>(TournamentPlayerState::Playing)}})
        .has_value();
}

/// Only favourites whose game or tournament is still kept count towards the limit: the player cannot see the others.
std::int64_t FavouriteGamesOf(Transaction& db, PlayerIDType player) {
    return db
        .Integer("SELECT COUNT(*) FROM favourite_games f JOIN games g ON g.id = f.game WHERE f.account = ?",
                 {Id(player)})
        .value_or(0);
}

std::int64_t FavouriteTournamentsOf(Transaction& db, PlayerIDType player) {
    // A tournament counts as kept while its record holds at least one byte, so a mark on a row
    // with an empty record takes up no place in the limit.
    return db
        .Integer(
            "SELECT COUNT(*) FROM favourite_tournaments f JOIN tournaments t ON t.id = f.tournament "
            "WHERE f.account = ? AND length(t.record) > 0",
            {Id(player)})
        .value_or(0);
}

/// The tournament's name and the place that the player finished in; nothing for one that is gone.
struct TournamentLine {
    std::string Name;
    // Stays empty when the player has no seat in the tournament.
    std::optional<int> Place;
};

std::optional<TournamentLine> TournamentLineOf(Tournaments& tournaments, int tournamentID, PlayerIDType player) {
    try {
        const Tournament t = tournaments.Get(tournamentID);
        // A tournament without settings is still listed, under an empty name.
        TournamentLine line{.Name = t.Settings ? std::string(t.Settings->Name) : std::string()};
        if (const auto seat = t.Players.find(player); seat != t.Players.end()) {
            line.Place = seat->second.WinningRank;
        }
        return line;
    } catch (const ServerException& e) {
        // Only this error means that the tournament is gone. Anything else goes on to the caller,
        // or a failed read would pass for a missing tournament and quietly shorten the list.
        if (e.ErrorType != ErrorTypes::TournamentKeyNotFound) {
            throw;
        }
        return std::nullopt;
    }
}

/// The player's published levels, newest first, and those of them that someone beat: neither read waits for the
/// other's rows.
constexpr std::string_view kPublishedByPlayer = "owner = ? AND category = ? AND level_state = ?";

// Carries the order and the limit as well as the condition. The id settles levels published at the
// same moment, so the cut at the limit falls in the same place on each read.
std::string LevelsCreatedCondition() {
    return fmt::format("{} ORDER BY published DESC, id DESC LIMIT {}", kPublishedByPlayer, kMostLevelsShown);
}

// Covers all the public levels of the player, not just those shown: with 250 levels of which 100
// are listed, it may also return ids among the other 150, which are then never looked up. That is
// what lets it be sent without knowing the first read's ids. A win by any account counts, the
// maker's included.
std::string LevelsBeatenSql() {
    return fmt::format(
        "SELECT DISTINCT level FROM level_results WHERE wins > 0 AND level IN "
        "(SELECT id FROM templates WHERE {})",
        kPublishedByPlayer);
}

// In the order of the three placeholders of `kPublishedByPlayer`; both level statements take this
// same list.
std::vector<SqlValue> LevelsCreatedValues(PlayerIDType player) {
    return {Id(player), std::int64_t{static_cast<int>(TemplateCategoryType::SinglePlayerLevel)},
            std::int64_t{static_cast<int>(SinglePlayerLevelState::Public)}};
}

void ReadLevelsCreatedAhead(Transaction& db, PlayerIDType player) {
    const std::vector<SqlValue> mine = LevelsCreatedValues(player);
    Templates(db).WhereAhead(LevelsCreatedCondition(), mine);
    db.Ahead(LevelsBeatenSql(), mine);
}

void AddLevelsCreated(Transaction& db, PlayerIDType player, FullProfileData& profile) {
    const std::vector<SqlValue> mine = LevelsCreatedValues(player);
    const auto levels = Templates(db).Where(LevelsCreatedCondition(), mine);
    // With no levels to show there is nothing to look up among the results.
    if (levels.empty()) {
        return;
    }
    // Gathered whole first, so that the loop below tests a set instead of asking the database once
    // per level.
    HashSet<TemplateIDType> beaten;
    Rows won = db.Query(LevelsBeatenSql(), mine);
    while (won.executeStep()) {
        beaten.insert(TemplateIDType(won.getColumn(0).getInt()));
    }
    for (const auto& level : levels) {
        profile.LevelsCreated.push_back({.HasBeenBeaten = beaten.contains(level->ID),
                                         .ID = level->ID,
                                         .MapID = level->MapID,
                                         .MapRevision = level->MapRevision,
                                         .Name = level->TemplateName});
    }
}

}  // namespace

// Two reads fill one map: the recent games played, then the favourites. Every id in
// `FavoriteGames` is therefore also a key of `AllGames`, and a client can find its name there.
GetFavoriteGamesReturn FavouriteGameChoices(Transaction& db, PlayerIDType player) {
    GetFavoriteGamesReturn reply;
    Rows games = db.Query(fmt::format("SELECT g.id, g.name FROM game_members m JOIN games g ON g.id = m.game "
                                      "WHERE m.account = ? AND {} ORDER BY g.id DESC LIMIT {}",
                                      PlayedSeatCondition(), kMostGamesToChooseFrom),
                          {Id(player)});
    while (games.executeStep()) {
        reply.AllGames.emplace(GameIDType(games.getColumn(0).getInt()), games.getColumn(1).getString());
    }
    // A favourite stays one while its game is kept, also when it is older than the games offered.
    Rows favourites = db.Query(
        "SELECT g.id, g.name FROM favourite_games f JOIN games g ON g.id = f.game "
        "WHERE f.account = ? ORDER BY g.id DESC",
        {Id(player)});
    while (favourites.executeStep()) {
        const GameIDType game(favourites.getColumn(0).getInt());
        // Does nothing for a game already offered. For a player of 1200 games whose one favourite
        // is the 1100th newest, the first read gives 1000 games and this adds that one, making
        // 1001.
        reply.AllGames.emplace(game, favourites.getColumn(1).getString());
        reply.FavoriteGames.insert(game);
    }
    return reply;
}

void SetFavouriteGame(Transaction& db, PlayerIDType player, GameIDType game, bool set) {
    const std::vector<SqlValue> key{Id(player), Id(game)};
    // Clearing comes before the checks, so a mark can be taken off whatever has become of the game
    // or the seat, and clearing one that is not set changes nothing.
    if (!set) {
        db.Execute("DELETE FROM favourite_games WHERE account = ? AND game = ?", key);
        return;
    }
    Require(PlayedInGame(db, player, game), ErrorTypes::ServerGameKeyNotFound);
    // Has to come before the limit: a player with ten favourites who marks one of them again gets
    // no error, and no second row is inserted.
    if (db.Integer("SELECT 1 FROM favourite_games WHERE account = ? AND game = ?", key)) {
        return;
    }
    // Tested before the insert, hence the strict comparison: with 9 counted the tenth goes in,
    // with 10 it throws. Marks on games no longer kept are not counted, so the table may hold more
    // rows than the limit.
    Require(FavouriteGamesOf(db, player) < kMostFavourites, ErrorTypes::TooManyFavoriteGames);
    db.Execute("INSERT INTO favourite_games (account, game) VALUES (?, ?)", key);
}

// Follows the same plan as the games, but the statements give ids alone; the name and the place
// come from loading each tournament.
GetFavoriteTournamentsReturn FavouriteTournamentChoices(Call& call, Transaction& db, PlayerIDType player) {
    GetFavoriteTournamentsReturn reply;
    std::vector<int> joined;
    Rows rows = db.Query(fmt::format("SELECT tournament FROM tournament_players WHERE account = ? AND state = ? "
                                     "ORDER BY tournament DESC LIMIT {}",
                                     kMostTournamentsToChooseFrom),
                         {Id(player), std::int64_t{static_cast<int>(TournamentPlayerState::Playing)}});
    while (rows.executeStep()) {
        joined.push_back(rows.getColumn(0).getInt());
    }
    Rows favourites = db.Query(
        "SELECT tournament FROM favourite_tournaments WHERE account = ? ORDER BY tournament DESC", {Id(player)});
    std::vector<int> marked;
    while (favourites.executeStep()) {
        marked.push_back(favourites.getColumn(0).getInt());
    }
    Tournaments tournaments(call.Server, db, call.AfterCommit);
    // Tells whether the tournament is in the reply after the call. One already there is not loaded
    // again, so a favourite among the recent tournaments costs one load, not two.
    const auto add = [&](int id) {
        if (reply.AllTournaments.contains(id)) {
            return true;
        }
        const std::optional<TournamentLine> line = TournamentLineOf(tournaments, id, player);
        if (!line) {
            return false;
        }
        reply.AllTournaments.emplace(id, line->Name);
        // A tournament without a place gets no entry, so a missing key in `TournamentPlaces` means
        // that there is no place to show.
        if (line->Place) {
            reply.TournamentPlaces.emplace(id, *line->Place);
        }
        return true;
    };
    for (const int id : joined) {
        add(id);
    }
    // Runs after the joined ones and adds older favourites that the limit left out. A favourite
    // that is gone enters neither list, which keeps the favourites a subset of the tournaments
    // offered.
    for (const int id : marked) {
        if (add(id)) {
            reply.FavoriteTournaments.insert(id);
        }
    }
    return reply;
}

void SetFavouriteTournament(Transaction& db, PlayerIDType player, int tournament, bool set) {
    const std::vector<SqlValue> key{Id(player), std::int64_t{tournament}};
    if (!set) {
        db.Execute("DELETE FROM favourite_tournaments WHERE account = ? AND tournament = ?", key);
        return;
    }
    Require(JoinedTournament(db, player, tournament), ErrorTypes::TournamentKeyNotFound);
    // As with games, marking again succeeds even at the limit.
    if (db.Integer("SELECT 1 FROM favourite_tournaments WHERE account = ? AND tournament = ?", key)) {
        return;
    }
    Require(FavouriteTournamentsOf(db, player) < kMostFavourites, ErrorTypes::TooManyFavoriteTournaments);
    db.Execute("INSERT INTO favourite_tournaments (account, tournament) VALUES (?, ?)", key);
}

// Neither seat is filtered by state, so a game that one of them was merely invited to or declined
// is listed too; `YourState` carries the reader's own state for telling these apart.
std::vector<CommonGame> CommonGamesOf(Transaction& db, PlayerIDType reader, PlayerIDType other) {
    std::vector<CommonGame> common;
    Rows rows = db.Query(fmt::format("SELECT g.id, g.name, g.created, g.listing, g.version, mine.state "
                                     "FROM game_members mine JOIN game_members theirs ON theirs.game = mine.game "
                                     "JOIN games g ON g.id = mine.game WHERE mine.account = ? AND theirs.account = ? "
                                     "ORDER BY g.created DESC, g.id DESC LIMIT {}",
                                     kMostCommonGames),
                         {Id(reader), Id(other)});
    while (rows.executeStep()) {
        const GameInfo info = FromStored<GameInfo>(db, rows.getColumn(3).getSpan(), rows.getColumn(4));
        CommonGame game{.DateCreated = DateTime(rows.getColumn(2).getInt64(), DateTimeKind::Utc),
                        .GameID = GameIDType(rows.getColumn(0).getInt()),
                        .GameName = rows.getColumn(1).getString(),
                        .YourState = static_cast<GamePlayerState>(rows.getColumn(5).getInt())};
        // The make-up of the game as it is played: not those who declined or were taken off it.
        for (const GameInfoPlayer& player : info.Players) {
            // Adds one entry per player, so teams repeat: three players on one team and two on
            // another give five entries. Invited players still count here, unlike in
            // `PlayedSeatCondition`.
            if (player.State != GamePlayerState::Declined && player.State != GamePlayerState::RemovedByHost) {
                game.TeamIDs.push_back(player.Team);
            }
        }
        common.push_back(std::move(game));
    }
    return common;
}

namespace {

// The first column is the kind of row, 0 to 3, and must agree with `ListedKind` in
// AddProfileLists. The parts of a union need equally many columns, so those without a name or
// listing fill up with NULL. The order is by position: kind first, then the id or season from high
// to low, which puts the newest favourites first. Favourite tournaments are not joined to their
// table; gone ones fall out when they are loaded.
constexpr std::string_view kProfileListsSql =
    "SELECT 0, g.id, g.name, g.listing, g.version FROM game_members m JOIN games g ON g.id = m.game "
    "WHERE m.account = ? AND m.state = ? AND g.state IN (?, ?) "
    "UNION ALL SELECT 1, g.id, g.name, NULL, NULL FROM favourite_games f JOIN games g ON g.id = f.game "
    "WHERE f.account = ? "
    "UNION ALL SELECT 2, f.tournament, NULL, NULL, NULL FROM favourite_tournaments f WHERE f.account = ? "
    "UNION ALL SELECT 3, s.season, NULL, NULL, NULL FROM coin_leaderboard_shown s WHERE s.account = ? "
    "ORDER BY 1, 2 DESC";

// Seven values by position: the account, seat state and two game states for the games in progress,
// then the account once for each of the other three parts. A change to the statement's
// placeholders must be made here too.
std::vector<SqlValue> ProfileListsValues(PlayerIDType id) {
    return {Id(id),
            std::int64_t{static_cast<int>(GamePlayerState::Playing)},
            std::int64_t{static_cast<int>(GameState::Playing)},
            std::int64_t{static_cast<int>(GameState::DistributingTerritories)},
            Id(id),
            Id(id),
            Id(id)};
}

}  // namespace

// Returns nothing and fills no profile; AddProfileLists asks for the rows afterwards.
void ReadProfileListsAhead(Transaction& db, PlayerIDType player) {
    db.Ahead(kProfileListsSql, ProfileListsValues(player));
    ReadLevelsCreatedAhead(db, player);
    // The coins won are read only for a player who shows a season, which the lists' statement tells, and the
    // single-player progress only for one who shows it, which the account tells; both of those go in the same round
    // trip, so these are sent for every player: one who shows neither costs the database their rows, and the
    // profile no round trip.
    CoinLeaderboards(db).ShownOnProfileAhead(player);
    LevelProgress(db).OfAhead(player);
}

// Appends to the lists and raises the counters without clearing them, so it expects a fresh
// profile: a second call on the same one would double the favourites and the games counted.
bool AddProfileLists(Call& call, Transaction& db, const Player& player, FullProfileData& profile) {
    const PlayerIDType id = player.ID;
    // The games in progress, the favourite games and tournaments and the coin-leaderboard seasons shown, in one
    // statement: a profile is read often, and on PostgreSQL each statement is a round trip.
    enum ListedKind : int { kInProgress, kFavouriteGame, kFavouriteTournament, kSeasonShown };
    Rows rows = db.Query(kProfileListsSql, ProfileListsValues(id));
    // The ids are set aside and the tournaments loaded after the loop, in the order in which the
    // rows came.
    std::vector<int> tournamentIDs;
    HashSet<int> seasonsShown;
    while (rows.executeStep()) {
        switch (rows.getColumn(0).getInt()) {
            case kInProgress: {
                // The listing is decoded just to learn whether the game is real-time, which
                // decides the counter that goes up.
                const GameInfo info = FromStored<GameInfo>(db, rows.getColumn(3).getSpan(), rows.getColumn(4));
                ++(info.RealTimeGame ? profile.NumberOfGamesInRT : profile.NumberOfGamesInMD);
                break;
            }
            case kFavouriteGame:
                profile.FavoriteGames.push_back(
                    {.GameID = GameIDType(rows.getColumn(1).getInt()), .GameName = rows.getColumn(2).getString()});
                break;
            case kFavouriteTournament: tournamentIDs.push_back(rows.getColumn(1).getInt()); break;
            case kSeasonShown: seasonsShown.insert(rows.getColumn(1).getInt()); break;
            default: break;
        }
    }
    Tournaments tournaments(call.Server, db, call.AfterCommit);
    // A favourite whose tournament is gone is passed over, so the profile may show fewer than are
    // marked.
    for (const int tournament : tournamentIDs) {
        if (const std::optional<TournamentLine> line = TournamentLineOf(tournaments, tournament, id)) {
            profile.Tournaments.push_back(
                {.TournamentID = tournament, .TournamentName = line->Name, .WinningRank = line->Place});
        }
    }
    AddLevelsCreated(db, id, profile);
    profile.LeaderboardSeasons = CoinLeaderboards(db).ShownOnProfile(id, seasonsShown, TimeZk::UtcNow());
    // Left untouched for a player who does not show it, even though the read was sent ahead.
    if (player.ShowSPEStatistics) {
        profile.SPEDataOpt = LevelProgress(db).Of(id);
    }
    // Judged by the seasons that the player chose to show, not by what the leaderboard returned
    // for them.
    return !seasonsShown.empty();
}

}  // namespace quorvel::server
