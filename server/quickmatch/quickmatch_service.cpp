#include "server/quickmatch/quickmatch_service.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "server/accounts/accounts.hpp"
#include "server/accounts/coins.hpp"
#include "server/accounts/player_records.hpp"
#include "server/games/game_access.hpp"
#include "server/games/lobby/arranged_game.hpp"
#include "server/games/lobby/lobby_rules.hpp"
#include "server/games/maps/game_maps.hpp"
#include "server/net/server_core.hpp"
#include "server/store/stored_records.hpp"
#include "server/templates/template_store.hpp"
#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/exception_report.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/model/settings/game_template.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/protocol/ladders/ladder.hpp"

namespace quorvel::server {
namespace {

std::int64_t Ticks(DateTime at) {
    return at.Ticks();
}

/// A request that has not asked after its game for this long is taken out of the queue: its player has gone.
constexpr std::int64_t kStaleRequestSeconds = 90;
constexpr std::int64_t kTicksPerSecond = 10'000'000;

/// The boot time of a real-time quick-match game, whose template may have been made for multi-day play, and of a
/// multi-day one made of a real-time template.
constexpr int kRealTimeBootMinutes = 3;
constexpr int kMultiDayBootDays = 3;

struct BuiltInRow {
    TemplateIDType Template;
    int Players;
    int TeamSize;
    int Rank;
};

// The templates that every player starts from and the first that wins unlock; the rest are the players' own.
constexpr BuiltInRow kBuiltInPool[] = {
    {BuiltInTemplate::Strategic1v1, 2, 1, 1},
    {BuiltInTemplate::Default, 2, 1, 2},
    {BuiltInTemplate::Strategic2v2, 4, 2, 3},
};

std::int64_t Now() {
    return Ticks(TimeZk::UtcNow());
}

}  // namespace

bool Wager::Admits(int min, int max) const {
    if (_players == 0) {
        return true;
    }
    if (_max == 0 || max == 0) {
        return _max == 0 && max == 0;
    }
    return std::min(_max, max) >= std::max(_min, min);
}

void Wager::Add(int min, int max) {
    _max = _players == 0 ? max : std::min(_max, max);
    _min = _players == 0 ? min : std::max(_min, min);
    ++_players;
}

TrueSkillRating StartingRating() {
    constexpr double kMean = 1500;
    constexpr double kStdDev = 350;
    return {.Rating = kMean, .StdDev = kStdDev, .Mean = kMean};
}

double PlayedRating(const TrueSkillRating& rating) {
    const TrueSkillRating start = StartingRating();
    return std::max(0.0, rating.Mean - rating.StdDev * (start.Mean / start.StdDev));
}

// An Elo step whose size shrinks as the estimate settles. The rating shown is the estimate itself, so that a win
// always raises it and a loss always lowers it.
TrueSkillRating RatedAfterGame(const TrueSkillRating& before, double opponentsMean, double score) {
    constexpr double kSettledStdDev = 50;
    constexpr double kShrink = 0.93;
    constexpr double kSmallestStep = 16;
    constexpr double kLargestStep = 64;
    const double expected = 1 / (1 + std::pow(10.0, (opponentsMean - before.Mean) / 400));
    const double step =
        kSmallestStep + (kLargestStep - kSmallestStep) * std::min(1.0, before.StdDev / StartingRating().StdDev);
    TrueSkillRating after;
    after.Mean = before.Mean + step * (score - expected);
    after.StdDev = std::max(kSettledStdDev, before.StdDev * kShrink);
    after.Rating = after.Mean;
    return after;
}

void QuickmatchService::DefinePool(ServerCore& core) {
    core.Db.Write([&](Transaction& db) {
        for (const BuiltInRow& row : kBuiltInPool) {
            const GameTemplate rules = BuiltInTemplate::GetBuiltInTemplate(row.Template).Template();
            if (FindMap(core.Options, rules.MapID)) {
                DefineFixed(db, row.Template, row.Players, row.TeamSize, row.Rank);
            }
        }
    });
}

void QuickmatchService::DefineFixed(Transaction& db, TemplateIDType templateID, int numPlayers, int teamSize,
                                    int rank) {
    Require(numPlayers >= 2 && teamSize >= 1 && numPlayers % teamSize == 0 && rank >= 1, ErrorTypes::ArgumentError);
    db.Execute(
        "INSERT INTO quickmatch_templates (template, num_players, team_size, rank, rank_fixed, created_by, created) "
        "VALUES (?, ?, ?, ?, 1, 0, ?) ON CONFLICT (template) DO UPDATE SET num_players = excluded.num_players, "
        "team_size = excluded.team_size, rank = excluded.rank, rank_fixed = 1",
        {Id(templateID), std::int64_t{numPlayers}, std::int64_t{teamSize}, std::int64_t{rank}, Now()});
}

// The player's record.

std::optional<QuickmatchPlayerSettings> QuickmatchService::Find(PlayerIDType player) {
    Rows rows = _db.Query("SELECT record, version FROM quickmatch_players WHERE account = ?", {Id(player)});
    if (!rows.executeStep()) {
        return std::nullopt;
    }
    return FromStored<QuickmatchPlayerSettings>(_db, rows.getColumn(0).getSpan(), rows.getColumn(1));
}

void QuickmatchService::Save(const QuickmatchPlayerSettings& settings) {
    const StoredRecord stored = Stored(_db, settings);
    _db.Execute(
        "INSERT INTO quickmatch_players (account, record, version) VALUES (?, ?, ?) ON CONFLICT (account) DO UPDATE "
        "SET record = excluded.record, version = excluded.version",
        {Id(settings.PlayerID), stored.Record, stored.Version});
}

QuickmatchPlayerSettings QuickmatchService::Create(PlayerIDType player) {
    QuickmatchPlayerSettings settings{.CreatedDate = TimeZk::UtcNow(), .PlayerID = player, .TemplateRankUnlocked = 1};
    Unlock(settings);
    Save(settings);
    return settings;
}

void QuickmatchService::Unlock(QuickmatchPlayerSettings& settings) {
    Dictionary<TemplateIDType, QuickmatchPlayerTemplateSetting> templates = settings.TemplatesDict();
    bool changed = false;
    for (const PoolTemplate& pool :
         Pool("rank IS NOT NULL AND rank <= ?", {std::int64_t{settings.TemplateRankUnlocked}})) {
        if (!templates.contains(pool.ID)) {
            templates[pool.ID] = QuickmatchPlayerTemplateSetting::On;
            changed = true;
        }
    }
    if (changed) {
        settings.SetTemplatesDict(templates);
    }
}

GetQuickmatchSettingsReturn QuickmatchService::Settings(PlayerIDType player) {
    GetQuickmatchSettingsReturn result;
    std::optional<QuickmatchPlayerSettings> settings = Find(player);
    if (!settings) {
        settings = Create(player);
        result.JustCreated = true;
    } else {
        const std::string before = settings->Templates;
        Unlock(*settings);
        if (settings->Templates != before) {
            Save(*settings);
        }
    }
    std::vector<TemplateIDType> unlocked;
    const Dictionary<TemplateIDType, QuickmatchPlayerTemplateSetting> templates = settings->TemplatesDict();
    for (const TemplateIDType id : Keys(templates)) {
        unlocked.push_back(id);
    }
    result.TemplatesInfo = Infos(unlocked);
    result.Settings = std::move(settings);
    return result;
}

void QuickmatchService::SetSettings(PlayerIDType player, int multiDayGames, int minCoins, int maxCoins,
                                    const Dictionary<TemplateIDType, QuickmatchPlayerTemplateSetting>& templates) {
    Require(multiDayGames >= 0 && multiDayGames <= kMostMultiDayGames, ErrorTypes::ArgumentError);
    Require(minCoins >= 0 && maxCoins >= minCoins, ErrorTypes::ArgumentError);
    Require(maxCoins <= Coins(_db).Balance(player), ErrorTypes::InsufficientCoins);
    QuickmatchPlayerSettings settings = Settings(player).Settings.value();
    Dictionary<TemplateIDType, QuickmatchPlayerTemplateSetting> stored = settings.TemplatesDict();
    bool realTime = false;
    bool multiDay = false;
    for (const auto& [id, setting] : templates) {
        Require(stored.contains(id) && setting >= QuickmatchPlayerTemplateSetting::On &&
                    setting <= QuickmatchPlayerTemplateSetting::MultiDayOnly,
                ErrorTypes::QuickmatchTemplateLockedOrInvalid);
        realTime = realTime || Quickmatch::IsEnabled(setting, true);
        multiDay = multiDay || Quickmatch::IsEnabled(setting, false);
    }
    Require(realTime && multiDay, ErrorTypes::MustSpecifyAtLeastOneTemplate);
    // Templates left out are kept, turned off, so that the player still sees them among those unlocked.
    for (auto it = stored.begin(); it != stored.end(); ++it) {
        const auto wanted = templates.find(it->first);
        it.value() = wanted == templates.end() ? QuickmatchPlayerTemplateSetting::Off : wanted->second;
    }
    settings.SetTemplatesDict(stored);
    settings.MDMaxGamesAtOnce = multiDayGames;
    settings.MinCoins = minCoins;
    settings.MaxCoins = maxCoins;
    Save(settings);
    MatchMultiDay();
}

// The pool and its votes.

std::vector<QuickmatchService::PoolTemplate> QuickmatchService::Pool(std::string_view where,
                                                                     const std::vector<SqlValue>& values) {
    std::vector<PoolTemplate> pool;
    Rows rows = _db.Query(fmt::format("SELECT template, num_players, team_size, rank, rank_fixed, votes FROM "
                                      "quickmatch_templates WHERE {} ORDER BY rank IS NULL, rank, votes DESC, template",
                                      where),
                          values);
    while (rows.executeStep()) {
        PoolTemplate row{.ID = TemplateIDType(rows.getColumn(0).getInt()),
                         .NumPlayers = rows.getColumn(1).getInt(),
                         .TeamSize = rows.getColumn(2).getInt(),
                         .RankFixed = rows.getColumn(4).getInt() != 0,
                         .Votes = rows.getColumn(5).getInt()};
        if (!rows.getColumn(3).isNull()) {
            row.Rank = rows.getColumn(3).getInt();
        }
        pool.push_back(row);
    }
    return pool;
}

std::optional<QuickmatchService::PoolTemplate> QuickmatchService::FindTemplate(TemplateIDType id) {
    std::vector<PoolTemplate> found = Pool("template = ?", {Id(id)});
    return found.empty() ? std::nullopt : std::optional(found.front());
}

std::vector<GameTemplateInfo> QuickmatchService::Infos(const std::vector<TemplateIDType>& ids) {
    server::Templates templates(_db);
    std::vector<GameTemplateInfo> infos;
    for (const TemplateIDType id : ids) {
        if (const std::shared_ptr<const GameTemplate> found = templates.Find(id)) {
            infos.push_back(InfoOf(*found));
        }
    }
    return infos;
}

GetQuickmatchTemplatesReturn QuickmatchService::Templates(std::optional<PlayerIDType> viewer, bool withRankOnly) {
    GetQuickmatchTemplatesReturn result;
    std::vector<TemplateIDType> ids;
    for (const PoolTemplate& pool : Pool(withRankOnly ? "rank IS NOT NULL" : "1")) {
        result.Templates.push_back(QuickmatchTemplate{.CachedNumVotes = pool.Votes,
                                                      .NumPlayers = pool.NumPlayers,
                                                      .Rank = pool.Rank,
                                                      .RankFixed = pool.RankFixed,
                                                      .TemplateID = pool.ID});
        ids.push_back(pool.ID);
    }
    result.TemplateInfos = Infos(ids);
    if (viewer) {
        result.YourSettings = Settings(*viewer).Settings;
        Rows rows = _db.Query("SELECT template, votes FROM quickmatch_votes WHERE account = ? ORDER BY template",
                              {Id(*viewer)});
        while (rows.executeStep()) {
            result.YourVotes.push_back({.NumVotes = rows.getColumn(1).getInt(),
                                        .PlayerID = *viewer,
                                        .TemplateID = TemplateIDType(rows.getColumn(0).getInt())});
        }
    }
    return result;
}

GetQuickmatchTemplateVotesReturn QuickmatchService::Votes(TemplateIDType templateID) {
    Require(FindTemplate(templateID).has_value(), ErrorTypes::QuickmatchTemplateKeyNotFound);
    GetQuickmatchTemplateVotesReturn result;
    Rows rows = _db.Query(
        "SELECT account, votes FROM quickmatch_votes WHERE template = ? AND votes > 0 ORDER BY votes DESC, account",
        {Id(templateID)});
    Accounts accounts(_db);
    while (rows.executeStep()) {
        const PlayerIDType voter(rows.getColumn(0).getInt());
        result.Votes.push_back({.NumVotes = rows.getColumn(1).getInt(), .PlayerID = voter, .TemplateID = templateID});
        if (const std::optional<Account> account = accounts.Find(voter)) {
            result.PlayerInfo[voter] = Info2Of(*account);
        }
    }
    return result;
}

void QuickmatchService::Vote(PlayerIDType player, TemplateIDType templateID, int numVotes) {
    Require(numVotes >= 0, ErrorTypes::CannotCastNegativeVotes);
    Require(numVotes <= kMostVotesPerTemplate, ErrorTypes::CannotCastMoreThan3QuickmatchVotes);
    const std::optional<PoolTemplate> pool = FindTemplate(templateID);
    Require(pool.has_value(), ErrorTypes::QuickmatchTemplateKeyNotFound);
    Require(!pool->RankFixed, ErrorTypes::CannotVoteOnFixedTemplate);
    const QuickmatchPlayerSettings settings = Settings(player).Settings.value();
    const std::int64_t elsewhere =
        _db.Integer("SELECT COALESCE(SUM(votes), 0) FROM quickmatch_votes WHERE account = ? AND template != ?",
                    {Id(player), Id(templateID)})
            .value_or(0);
    Require(elsewhere + numVotes <= settings.VotesUnlocked, ErrorTypes::NotEnoughQuickmatchVotes);
    _db.Execute(
        "INSERT INTO quickmatch_votes (account, template, votes) VALUES (?, ?, ?) ON CONFLICT (account, template) "
        "DO UPDATE SET votes = excluded.votes",
        {Id(player), Id(templateID), std::int64_t{numVotes}});
    _db.Execute(
        "UPDATE quickmatch_templates SET votes = (SELECT COALESCE(SUM(votes), 0) FROM quickmatch_votes WHERE "
        "template = ?) WHERE template = ?",
        {Id(templateID), Id(templateID)});
    Rerank();
}

// Templates of a fixed rank keep it; the others with votes follow them, most votes first, and those without a vote
// have no rank, so that no player unlocks them.
void QuickmatchService::Rerank() {
    const std::int64_t fixed =
        _db.Integer("SELECT COALESCE(MAX(rank), 0) FROM quickmatch_templates WHERE rank_fixed = 1").value_or(0);
    _db.Execute("UPDATE quickmatch_templates SET rank = NULL WHERE rank_fixed = 0");
    std::int64_t next = fixed;
    for (const PoolTemplate& pool : Pool("rank_fixed = 0 AND votes > 0")) {
        _db.Execute("UPDATE quickmatch_templates SET rank = ? WHERE template = ?", {++next, Id(pool.ID)});
    }
}

TemplateIDType QuickmatchService::Propose(PlayerIDType player, TemplateIDType templateID) {
    const std::shared_ptr<const GameTemplate> proposed = server::Templates(_db).FindStored(templateID);
    Require(proposed && proposed->TemplateOwner == player, ErrorTypes::GameTemplateKeyNotFound);
    Require(!FindTemplate(templateID).has_value(), ErrorTypes::QuickmatchTemplateLockedOrInvalid);
    Require(proposed->RealTimeGame, ErrorTypes::QuickmatchTemplateMustBeRealTime);
    const auto humans = std::ranges::count_if(proposed->InvitedPlayers, [](const PlayerInvite& invite) {
        return invite.InviteString == PlayerInvite::OpenSeat;
    });
    Require(humans >= 2, ErrorTypes::QuickmatchTemplateMustHaveAtLeastTwoPlayers);
    Require(!proposed->HasMods(), ErrorTypes::CannotUseNonTrustedMod);
    const QuickmatchPlayerSettings settings = Settings(player).Settings.value();
    const std::int64_t used =
        _db.Integer("SELECT COALESCE(SUM(votes), 0) FROM quickmatch_votes WHERE account = ?", {Id(player)}).value_or(0);
    Require(used < settings.VotesUnlocked, ErrorTypes::NotEnoughQuickmatchVotes);
    const int teamSize = std::max(1, proposed->AtStartDivideIntoTeamsOf);
    Require(humans % teamSize == 0, ErrorTypes::InvalidTeams);
    _db.Execute(
        "INSERT INTO quickmatch_templates (template, num_players, team_size, rank, rank_fixed, created_by, created) "
        "VALUES (?, ?, ?, NULL, 0, ?, ?)",
        {Id(templateID), std::int64_t{humans}, std::int64_t{teamSize}, Id(player), Now()});
    // The proposer's vote puts it among the ranked templates at once.
    Vote(player, templateID, 1);
    return templateID;
}

// The queue.

std::optional<GameIDType> QuickmatchService::GameOfRequest(int requestID) {
    const std::optional<std::int64_t> game = _db.Integer(
        "SELECT game FROM quickmatch_requests WHERE id = ? AND game IS NOT NULL", {std::int64_t{requestID}});
    return game ? std::optional(GameIDType(static_cast<int>(*game))) : std::nullopt;
}

QuickmatchRTRequestReturn QuickmatchService::RequestRealTime(PlayerIDType player) {
    const QuickmatchPlayerSettings settings = Settings(player).Settings.value();
    // A real-time game made earlier that is still played waits for the player's turn before another may start.
    Rows playing = _db.Query(
        "SELECT r.game FROM quickmatch_requests r JOIN games g ON g.id = r.game WHERE r.account = ? AND g.state = ? "
        "ORDER BY r.id DESC LIMIT 1",
        {Id(player), std::int64_t{static_cast<int>(GameState::Playing)}});
    if (playing.executeStep()) {
        const GameIDType game(playing.getColumn(0).getInt());
        const std::optional<std::int64_t> waits = _db.Integer(
            "SELECT 1 FROM game_members WHERE game = ? AND account = ? AND waiting = 1", {Id(game), Id(player)});
        if (waits) {
            return {.GameID = game};
        }
    }
    // Asking again while waiting keeps the request that waits.
    if (const std::optional<std::int64_t> waiting = _db.Integer(
            "SELECT id FROM quickmatch_requests WHERE account = ? AND game IS NULL ORDER BY id DESC LIMIT 1",
            {Id(player)})) {
        _db.Execute("UPDATE quickmatch_requests SET created = ? WHERE id = ?", {Now(), *waiting});
        return {.RequestID = static_cast<int>(*waiting)};
    }
    std::vector<TemplateIDType> wanted;
    const Dictionary<TemplateIDType, QuickmatchPlayerTemplateSetting> templates = settings.TemplatesDict();
    for (const PoolTemplate& pool : Pool("rank IS NOT NULL")) {
        const auto setting = templates.find(pool.ID);
        if (setting != templates.end() && Quickmatch::IsEnabled(setting->second, true)) {
            wanted.push_back(pool.ID);
        }
    }
    Require(!wanted.empty(), ErrorTypes::MustSpecifyAtLeastOneTemplate);
    _db.Execute("INSERT INTO quickmatch_requests (account, created) VALUES (?, ?)", {Id(player), Now()});
    const int request = static_cast<int>(_db.LastInsertRowID());
    for (const TemplateIDType id : wanted) {
        _db.Execute("INSERT INTO quickmatch_waiting (request, template) VALUES (?, ?)",
                    {std::int64_t{request}, Id(id)});
    }
    return {.GameID = Match(request, wanted), .RequestID = request};
}

QuickmatchRTRequestReturn QuickmatchService::RequestArena(PlayerIDType player, TemplateIDType templateID) {
    const std::optional<PoolTemplate> pool = FindTemplate(templateID);
    Require(pool && pool->Rank, ErrorTypes::KelvArenaTemplateIDInvalid);
    Settings(player);
    Require(!_db.Integer("SELECT 1 FROM quickmatch_requests WHERE account = ? AND game IS NULL", {Id(player)}),
            ErrorTypes::CannotStartArenaWhileWaitingForOtherGame);
    _db.Execute("INSERT INTO quickmatch_requests (account, created) VALUES (?, ?)", {Id(player), Now()});
    const int request = static_cast<int>(_db.LastInsertRowID());
    _db.Execute("INSERT INTO quickmatch_waiting (request, template) VALUES (?, ?)",
                {std::int64_t{request}, Id(templateID)});
    return {.GameID = Match(request, {templateID}), .RequestID = request};
}

std::optional<GameIDType> QuickmatchService::Match(int requestID, const std::vector<TemplateIDType>& templates) {
    const std::int64_t freshSince = Now() - kStaleRequestSeconds * kTicksPerSecond;
    for (const TemplateIDType id : templates) {
        const std::optional<PoolTemplate> pool = FindTemplate(id);
        if (!pool) {
            continue;
        }
        std::vector<int> requests{requestID};
        std::vector<PlayerIDType> players;
        players.push_back(PlayerIDType(static_cast<int>(
            _db.Integer("SELECT account FROM quickmatch_requests WHERE id = ?", {std::int64_t{requestID}}).value())));
        const QuickmatchPlayerSettings own = Find(players.front()).value();
        Wager wager;
        wager.Add(own.MinCoins, own.MaxCoins);
        Rows others = _db.Query(
            "SELECT r.id, r.account, p.record, p.version FROM quickmatch_waiting w JOIN quickmatch_requests r ON r.id "
            "= w.request "
            "JOIN quickmatch_players p ON p.account = r.account WHERE w.template = ? AND w.request != ? AND "
            "r.created >= ? ORDER BY w.request",
            {Id(id), std::int64_t{requestID}, freshSince});
        while (static_cast<int>(players.size()) < pool->NumPlayers && others.executeStep()) {
            const auto settings =
                FromStored<QuickmatchPlayerSettings>(_db, others.getColumn(2).getSpan(), others.getColumn(3));
            if (!wager.Admits(settings.MinCoins, settings.MaxCoins)) {
                continue;
            }
            wager.Add(settings.MinCoins, settings.MaxCoins);
            requests.push_back(others.getColumn(0).getInt());
            players.emplace_back(others.getColumn(1).getInt());
        }
        if (static_cast<int>(players.size()) < pool->NumPlayers) {
            continue;
        }
        const std::optional<GameIDType> game = MakeGame(*pool, players, true, wager.Coins());
        if (!game) {
            continue;
        }
        for (const int request : requests) {
            _db.Execute("UPDATE quickmatch_requests SET game = ? WHERE id = ?", {Id(*game), std::int64_t{request}});
            _db.Execute("DELETE FROM quickmatch_waiting WHERE request = ?", {std::int64_t{request}});
        }
        return game;
    }
    return std::nullopt;
}

std::optional<GameIDType> QuickmatchService::MakeGame(const PoolTemplate& pool,
                                                      const std::vector<PlayerIDType>& players, bool realTime,
                                                      int wager) {
    try {
        const std::shared_ptr<const GameTemplate> played = server::Templates(_db).Get(pool.ID);
        GameStartSettings settings = GameStartSettings::CreateFromTemplate(*played, false);
        settings.Name = fmt::format("Quickmatch {}", played->TemplateName);
        // A template played at the other pace keeps none of its own boot times: a bank counted in minutes or in
        // days means nothing at the other pace, and may be more than it allows.
        if (realTime != settings.RealTimeGame) {
            settings.RealTimeGame = realTime;
            settings.DirectBootTime = settings.AutoBootTime =
                realTime ? TimeSpan::FromMinutes(kRealTimeBootMinutes) : TimeSpan::FromDays(kMultiDayBootDays);
            settings.InitialBank = TimeSpan();
            settings.BankingBootTimes.reset();
        }
        std::vector<PlayerInvite> invites;
        for (std::size_t seat = 0; seat < players.size(); ++seat) {
            invites.push_back(
                {.InviteString = std::to_string(players[seat].GetValue()),
                 .Team = pool.TeamSize > 1 ? TeamIDType(static_cast<int>(seat) / pool.TeamSize) : NoTeam});
        }
        GameStore store(_core, _db);
        // A savepoint keeps a game that could not be made from leaving rows behind.
        _db.Execute("SAVEPOINT quickmatch_game");
        try {
            Accounts accounts(_db);
            // A player's template needs its owner's rights, whoever is matched on it.
            HostedGame game = CreateHostedGame(store, accounts.Get(players.front()), invites, 0, settings, std::nullopt,
                                               {.ChosenBy = played->TemplateOwner});
            auto linked = std::make_shared<GameSettings>(game.Settings());
            linked->IsQuickmatchGame = true;
            // Real-time duels are the real-time ladder's ranked games.
            if (settings.RealTimeGame && players.size() == 2 && pool.TeamSize == 1) {
                linked->LadderID = Ladder::RealTimeLadder().ID();
            }
            game.Game.LinkSettings(linked);
            game.SetCachedSettingsString();
            // Everyone asked for the game: nobody needs to accept it.
            for (GamePlayer& seat : Values(game.Game.Players)) {
                if (seat.State == GamePlayerState::Invited) {
                    seat.State = GamePlayerState::Playing;
                    ChooseColor(game, seat, std::nullopt, accounts.Get(seat.ID()).Player.DefaultColor);
                }
            }
            StartIfFull(_db, game);
            if (wager > 0) {
                for (const PlayerIDType player : players) {
                    server::Coins(_db, _core, _after)
                        .Spend(player, wager, fmt::format("Quickmatch wager, game {}", game.Game.ID));
                }
                const std::int64_t prize = std::int64_t{wager} * static_cast<std::int64_t>(players.size());
                Require(prize <= std::numeric_limits<int>::max(), ErrorTypes::ExtraCoinsOutOfRange);
                game.CoinPrize = static_cast<int>(prize);
            }
            store.Save(game);
            EarnColoursDenied(_db, game);
            _db.Execute("INSERT INTO quickmatch_games (game, template, real_time) VALUES (?, ?, ?)",
                        {Id(game.Game.ID), Id(pool.ID), std::int64_t{realTime ? 1 : 0}});
            _db.Execute("RELEASE quickmatch_game");
            // Nobody follows the new game's own channel yet: each player's list hears of it, and a player who waits
            // for the match is taken into it at once.
            _after.push_back([&core = _core, id = game.Game.ID, players] {
                PushGameChanged(core, id, false, true);
                PushToTheirLists(core, id, players);
            });
            return game.Game.ID;
        } catch (...) {
            _db.Execute("ROLLBACK TO quickmatch_game");
            _db.Execute("RELEASE quickmatch_game");
            throw;
        }
    } catch (const std::exception& error) {
        _core.LogWarning("No quick-match game could be made on template {}: {}", pool.ID.GetValue(),
                         SharedUtility::FormatException(error));
        return std::nullopt;
    }
}

int QuickmatchService::MatchMultiDay() {
    struct Wanting {
        PlayerIDType Player;
        int Room;
        int MinCoins;
        int MaxCoins;
        Dictionary<TemplateIDType, QuickmatchPlayerTemplateSetting> Choices;
    };
    std::vector<Wanting> players;
    Rows rows = _db.Query(
        "SELECT p.account, p.record, (SELECT COUNT(*) FROM quickmatch_games q JOIN game_members m ON m.game = q.game "
        "JOIN games g ON g.id = q.game WHERE q.real_time = 0 AND m.account = p.account AND g.state <> ?), "
        "p.version FROM quickmatch_players p ORDER BY p.account",
        {std::int64_t{static_cast<int>(GameState::Finished)}});
    while (rows.executeStep()) {
        const auto settings = FromStored<QuickmatchPlayerSettings>(_db, rows.getColumn(1).getSpan(), rows.getColumn(3));
        const int room = settings.MDMaxGamesAtOnce - rows.getColumn(2).getInt();
        if (room > 0) {
            players.push_back({PlayerIDType(rows.getColumn(0).getInt()), room, settings.MinCoins, settings.MaxCoins,
                               settings.TemplatesDict()});
        }
    }
    int made = 0;
    for (const PoolTemplate& pool : Pool("rank IS NOT NULL")) {
        for (bool more = true; more;) {
            std::vector<Wanting*> seats;
            Wager wager;
            for (Wanting& player : players) {
                const auto choice = player.Choices.find(pool.ID);
                if (player.Room > 0 && choice != player.Choices.end() && Quickmatch::IsEnabled(choice->second, false) &&
                    wager.Admits(player.MinCoins, player.MaxCoins)) {
                    wager.Add(player.MinCoins, player.MaxCoins);
                    seats.push_back(&player);
                    if (static_cast<int>(seats.size()) == pool.NumPlayers) {
                        break;
                    }
                }
            }
            more = static_cast<int>(seats.size()) == pool.NumPlayers;
            if (!more) {
                break;
            }
            std::vector<PlayerIDType> ids;
            for (Wanting* seat : seats) {
                ids.push_back(seat->Player);
                --seat->Room;
            }
            // A game that cannot be made leaves its players to the next template.
            if (MakeGame(pool, ids, false, wager.Coins())) {
                ++made;
            }
        }
    }
    return made;
}

std::optional<GameIDType> QuickmatchService::StillWaiting(PlayerIDType player, int requestID) {
    Require(_db.Execute("UPDATE quickmatch_requests SET created = ? WHERE id = ? AND account = ?",
                        {Now(), std::int64_t{requestID}, Id(player)}) == 1,
            ErrorTypes::InvalidRequestID);
    return GameOfRequest(requestID);
}

std::optional<GameIDType> QuickmatchService::Cancel(PlayerIDType player, int requestID) {
    Require(_db.Integer("SELECT 1 FROM quickmatch_requests WHERE id = ? AND account = ?",
                        {std::int64_t{requestID}, Id(player)})
                .has_value(),
            ErrorTypes::InvalidRequestID);
    if (const std::optional<GameIDType> game = GameOfRequest(requestID)) {
        return game;
    }
    _db.Execute("DELETE FROM quickmatch_requests WHERE id = ?", {std::int64_t{requestID}});
    return std::nullopt;
}

// Ratings.

QuickmatchLeaderboard QuickmatchService::Leaderboard(const std::string& category, int offset, int numPerPage) {
    Require(QuickmatchRatingCategory::IsValidCategory(category), ErrorTypes::ArgumentError);
    Require(offset >= 0, ErrorTypes::OffsetCannotBeNegative);
    Require(numPerPage >= 1 && numPerPage <= kMostPerPage, ErrorTypes::ArgumentError);
    QuickmatchLeaderboard board{.Offset = offset};
    board.TotalRecords = static_cast<int>(
        _db.Integer("SELECT COUNT(*) FROM quickmatch_ratings WHERE category = ?", {category}).value_or(0));
    Rows rows = _db.Query(
        "SELECT account, rating FROM quickmatch_ratings WHERE category = ? ORDER BY rating DESC, account LIMIT ? "
        "OFFSET ?",
        {category, std::int64_t{numPerPage}, std::int64_t{offset}});
    Accounts accounts(_db);
    while (rows.executeStep()) {
        const PlayerIDType player(rows.getColumn(0).getInt());
        const std::optional<Account> account = accounts.Find(player);
        if (!account || account->Deleted) {
            continue;
        }
        board.Players.push_back(
            {.Info = Info2Of(*account), .PlayerID = player, .Rating = rows.getColumn(1).getDouble()});
    }
    return board;
}

}  // namespace quorvel::server
