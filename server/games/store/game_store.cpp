#include "server/games/store/game_store.hpp"

#include "server/accounts/coins.hpp"
#include "server/games/end/game_results.hpp"
#include "server/games/maps/game_maps.hpp"
#include "server/games/pictures/turn_pictures.hpp"
#include "server/maps/map_store.hpp"
#include "server/mods/mod_store.hpp"
#include "server/net/server_core.hpp"
#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/settings/game_settings.hpp"

namespace quorvel::server {
namespace {

Bytes TurnBlob(const Column& column) {
    const auto* bytes = static_cast<const std::uint8_t*>(column.getBlob());
    return Bytes(bytes, bytes + column.getBytes());
}

/// The map is named by the settings, which lie inside the record; a first look reads only them.
struct SettingsOnly {
    GameZk Game;
    std::shared_ptr<const GameSettings> Settings;

    void Fields(auto& io) {
        io("Game", Game);
        io("Settings", Settings);
    }
};

}  // namespace

StoredRecord StoredForm(const Transaction& db, const HostedGame& game) {
    const std::uint16_t version = db.Records().Writes();
    return {game.Serialize(version), version};
}

GameInfo ListingOf(const HostedGame& game) {
    const auto nameOf = [](const GamePlayer& seat) {
        return seat.Player ? seat.Player->DisplayName : fmt::format("AI {}", seat.ID());
    };
    return GameInfo::CreateWithoutChatInfo(game.Game, game.Settings(), game.CachedSettingString, game.Map(),
                                           TimeSpan::Zero, game.Settings().CoinEntryFee, game.CoinPrize, nameOf);
}

std::shared_ptr<const MapDetails> GameStore::MapOf(const StoredRecord& record) {
    BinaryIO reader = BinaryIO::Reader(record.Record, static_cast<std::uint16_t>(record.Version));
    SettingsOnly first;
    reader.Bare(first);
    return GameMapOf(_core.Options, _db, first.Settings->MapID);
}

HostedGame GameStore::Load(GameIDType gameID, GameHistory history) {
    const std::optional<StoredRecord> record = GameRows(_db).Record(gameID);
    Require(record.has_value(), ErrorTypes::ServerGameKeyNotFound);
    std::shared_ptr<const MapDetails> map = MapOf(*record);

    std::vector<GameTurnPtr> turns;
    Rows rows = _db.Query(history == GameHistory::Whole
                              ? "SELECT number, turn, version FROM game_turns WHERE game = ? ORDER BY number"
                              : "SELECT number, turn, version FROM game_turns WHERE game = ? ORDER BY number DESC "
                                "LIMIT 1",
                          {Id(gameID)});
    while (rows.executeStep()) {
        // Turns are numbered from 0 without gaps, so the last one's number tells how many there are.
        const auto number = static_cast<std::size_t>(rows.getColumn(0).getInt64());
        if (turns.size() <= number) {
            turns.resize(number + 1);
        }
        turns[number] =
            std::make_shared<const GameTurn>(FromStored<GameTurn>(_db, TurnBlob(rows.getColumn(1)), rows.getColumn(2)));
    }
    HostedGame game = HostedGame::Deserialize(record->Record, static_cast<std::uint16_t>(record->Version),
                                              std::move(map), std::move(turns));
    LinkMods(game);
    return game;
}

void GameStore::LinkMods(HostedGame& game) {
    game.Mods.clear();
    // The report is a write of its own, since the failure undoes the one that ran the hook.
    game.ModFailed = [&db = Core().Db, gameID = game.Game.ID](const Mod& mod, const std::string& shown) {
        db.WriteThen(
            [modID = mod.ID, gameID, shown](Transaction& reports) {
                FileModReport(reports, {.Mod = modID, .Game = gameID, .Message = shown}, true);
            },
            [](const std::exception_ptr&) {});
    };
    for (const ModIDType modID : Keys(game.Settings().Mods)) {
        // A mod deleted since leaves the game short of it, and its next hook refuses to run without it.
        if (std::optional<Mod> mod = Mods(_db).Find(modID)) {
            game.Mods.push_back(std::make_shared<const Mod>(std::move(*mod)));
        }
    }
}

void GameStore::Save(HostedGame& game, const StoredRecord* record) {
    const GameIDType gameID = game.Game.ID;
    // The last stored turn is written again if a mod amended it between turns; left as it was, it is not, since
    // on PostgreSQL its row rewritten would meet every other commit that read that game's turns.
    const bool turnPlayed = game.StoredTurns < std::ssize(game.Turns);
    const bool lastAmended = game.StoredTurns > 0 && game.StoredTurns <= std::ssize(game.Turns) &&
                             game.Turns[static_cast<std::size_t>(game.StoredTurns - 1)] != game.StoredLastTurn;
    for (int number = lastAmended ? game.StoredTurns - 1 : game.StoredTurns; number < std::ssize(game.Turns);
         ++number) {
        StoredRecord turn = Stored(_db, *game.Turns[number]);
        _db.Execute("INSERT OR REPLACE INTO game_turns (game, number, turn, version) VALUES (?, ?, ?, ?)",
                    {Id(gameID), std::int64_t{number}, std::move(turn.Record), turn.Version});
    }
    game.StoredTurns = static_cast<int>(game.Turns.size());
    game.StoredLastTurn = game.Turns.empty() ? nullptr : game.Turns.back();

    GameRow row{.Listing = ListingOf(game),
                .Creator = game.Creator,
                .Created = game.Created,
                .Wake = game.NextWake(),
                // One worked out ahead is written again if the store has since turned to an older version.
                .Record = record && record->Version <= _db.Records().Writes() ? *record : StoredForm(_db, game)};
    if (game.Game.State == GameState::Finished) {
        row.Ended = game.Game.LastTurnTime;
    }
    for (const GamePlayer& seat : Values(game.Game.Players)) {
        if (seat.PlayerID) {
            row.Members.push_back({.Account = *seat.PlayerID,
                                   .State = seat.State,
                                   .Team = seat.Team,
                                   .Waiting = game.WaitsFor(seat),
                                   .SeenEnd = seat.SeenEndGameWindow});
        }
    }
    GameRows(_db).Put(row);
    MarkBootedForSurrenderTutorial(_db, game);
    if (turnPlayed) {
        AwardTurnAchievements(_db, game);
    }
    TurnPictures::QueueIfNeeded(_db, game, turnPlayed);
    Coins coins = _after ? Coins(_db, _core, *_after) : Coins(_db);
    SettleGameEnd(_db, coins, game);
}

}  // namespace quorvel::server
