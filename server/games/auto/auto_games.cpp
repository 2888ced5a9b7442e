#include "server/games/auto/auto_games.hpp"

#include "server/games/lobby/lobby_rules.hpp"
#include "server/games/maps/game_maps.hpp"
#include "server/net/server_core.hpp"
#include "server/store/stored_records.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/exception_report.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/model/templates/built_in_template.hpp"

namespace quorvel::server {
namespace {

/// A built-in series: its id, the template that it plays, and how many play in teams of what size.
struct BuiltInSeries {
    std::string_view ID;
    TemplateIDType Template;
    int Players;
    int TeamSize;
    bool RealTime;
    /// What its games are called in the lists, as the achievements for winning them say it.
    std::string_view GameName;
};

// The ids are those that the achievements for winning automatic games name.
constexpr BuiltInSeries kBuiltInSeries[] = {
    {"1v1MD", BuiltInTemplate::Strategic1v1, 2, 1, false, "Multi-day 1v1 auto game"},
    {"1v1RT", BuiltInTemplate::Strategic1v1, 2, 1, true, "Real-time 1v1 auto game"},
    {"FFA", BuiltInTemplate::Default, 5, 1, false, "FFA auto game"},
    {"2v2", BuiltInTemplate::Strategic2v2, 4, 2, false, "2v2 auto game"},
};

/// A built-in series' games go by its name; one that the operator defined, by its id.
std::string GameNameOf(const std::string& autoGameID) {
    for (const BuiltInSeries& row : kBuiltInSeries) {
        if (row.ID == autoGameID) {
            return std::string(row.GameName);
        }
    }
    return fmt::format("Auto game {}", autoGameID);
}

/// A real-time game boots within minutes; a multi-day one gives a day.
constexpr int kRealTimeBootMinutes = 3;

bool IsOpen(GameStore& store, GameIDType gameID) {
    const std::optional<std::int64_t> state =
        store.Db().Integer("SELECT state FROM games WHERE id = ?", {std::int64_t{gameID.GetValue()}});
    return state == static_cast<int>(GameState::WaitingForPlayers);
}

}  // namespace

void DefineAutoGame(Transaction& db, const AutoGameSeries& series) {
    Require(series.Players >= 2 && series.TeamSize >= 1 && series.Players % series.TeamSize == 0,
            ErrorTypes::ArgumentError);
    StoredRecord rules = Stored(db, series.Rules);
    db.Execute(
        "INSERT INTO auto_games (id, players, team_size, settings, version) VALUES (?, ?, ?, ?, ?) "
        "ON CONFLICT (id) DO UPDATE SET players = excluded.players, team_size = excluded.team_size, "
        "settings = excluded.settings, version = excluded.version",
        {series.ID, std::int64_t{series.Players}, std::int64_t{series.TeamSize}, std::move(rules.Record),
         rules.Version});
}

std::vector<AutoGameSeries> BuiltInAutoGames(const ServerOptions& options) {
    std::vector<AutoGameSeries> all;
    for (const BuiltInSeries& row : kBuiltInSeries) {
        GameTemplate rules = BuiltInTemplate::GetBuiltInTemplate(row.Template).Template();
        if (!FindMap(options, rules.MapID)) {
            continue;
        }
        rules.RealTimeGame = row.RealTime;
        if (row.RealTime) {
            rules.DirectBootTime = rules.AutoBootTime = TimeSpan::FromMinutes(kRealTimeBootMinutes);
        }
        all.push_back(
            {.ID = std::string(row.ID), .Rules = std::move(rules), .Players = row.Players, .TeamSize = row.TeamSize});
    }
    return all;
}

GameIDType OpenAutoGame(GameStore& store, const std::string& autoGameID) {
    Rows found = store.Db().Query(
        "SELECT players, team_size, settings, open_game, version FROM auto_games WHERE id = ?", {autoGameID});
    Require(found.executeStep(), ErrorTypes::AutoGameNotFound);
    if (!found.getColumn(3).isNull()) {
        const GameIDType open(found.getColumn(3).getInt());
        if (IsOpen(store, open)) {
            return open;
        }
    }
    const int players = found.getColumn(0).getInt();
    const int teamSize = found.getColumn(1).getInt();
    const auto rules = FromStored<GameTemplate>(store.Db(), found.getColumn(2).getSpan(), found.getColumn(4));
    GameStartSettings settings = GameStartSettings::CreateFromTemplate(rules, false);
    settings.Name = GameNameOf(autoGameID);
    const HostedGame game =
        CreateAutoGame(store, autoGameID, std::move(settings), players, teamSize > 1 ? teamSize : 0);
    store.Db().Execute("UPDATE auto_games SET open_game = ? WHERE id = ?",
                       {std::int64_t{game.Game.ID.GetValue()}, autoGameID});
    return game.Game.ID;
}

void KeepAutoGamesOpen(ServerCore& core) {
    const std::vector<std::string> series = core.Db.Read([](Transaction& db) {
        std::vector<std::string> ids;
        Rows rows = db.Query(
            "SELECT a.id FROM auto_games a LEFT JOIN games g ON g.id = a.open_game "
            "WHERE g.id IS NULL OR g.state != ? ORDER BY a.id",
            {std::int64_t{static_cast<int>(GameState::WaitingForPlayers)}});
        while (rows.executeStep()) {
            ids.push_back(rows.getColumn(0).getString());
        }
        return ids;
    });
    for (const std::string& id : series) {
        try {
            core.Db.Write([&](Transaction& db) {
                GameStore store(core, db);
                OpenAutoGame(store, id);
            });
        } catch (const std::exception& error) {
            core.LogWarning("The automatic series {} could not open a game: {}", id,
                            SharedUtility::FormatException(error));
        }
    }
}

}  // namespace quorvel::server
