#include "server/games/store/game_store.hpp"

#include "server/accounts/coins.hpp"
#include "server/games/end/game_results.hpp"
#include "server/games/maps/game_maps.hpp"
#include "server/games/pictures/turn_pictures.hpp"
#include "server/games/store/game_cache.hpp"
#include "server/maps/map_store.hpp"
#include "server/mods/mod_performance.hpp"
#include "server/mods/mod_store.hpp"
#include "server/net/server_core.hpp"
#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/settings/game_settings.hpp"

namespace quorvel::server {
namespace {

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

std::shared_ptr<const DecodedGame> GameStore::Decode(GameIDType gameID, GameHistory history, bool& own) {
    own = false;
    GameCache* const cache = history == GameHistory::Latest ? _core.DecodedGames.get() : nullptr;
    std::shared_ptr<const DecodedGame> kept;
    StoredRecord record;
    {
        Rows rows = _db.Query("SELECT record, version FROM games WHERE id = ?", {Id(gameID)});
        Require(rows.executeStep(), ErrorTypes::ServerGameKeyNotFound);
        const ByteSpan bytes = rows.getColumn(0).getSpan();
        const std::int64_t version = _db.Records().Readable(rows.getColumn(1).getInt64());
        kept = cache ? cache->Find(gameID, bytes, version) : nullptr;
        if (!kept) {
            record = {Bytes(bytes.begin(), bytes.end()), version};
        }
    }

    // A kept game is taken only if its last turn is the stored one too; the turns that are not are decoded.
    Rows rows = _db.Query(history == GameHistory::Whole
                              ? "SELECT number, turn, version FROM game_turns WHERE game = ? ORDER BY number"
                              : "SELECT number, turn, version FROM game_turns WHERE game = ? ORDER BY number DESC "
                                "LIMIT 1",
                          {Id(gameID)});
    std::optional<StoredTurn> lastTurn;
    std::vector<GameTurnPtr> turns;
    const auto decodeTurn = [&turns](std::int64_t number, ByteSpan bytes, std::int64_t version) {
        // Turns are numbered from 0 without gaps, so the last one's number tells how many there are.
        const auto index = static_cast<std::size_t>(number);
        if (turns.size() <= index) {
            turns.resize(index + 1);
        }
        GameTurn turn;
        BinaryIO::Reader(bytes, static_cast<std::uint16_t>(version)).Bare(turn);
        turns[index] = std::make_shared<const GameTurn>(std::move(turn));
    };
    while (rows.executeStep()) {
        const std::int64_t number = rows.getColumn(0).getInt64();
        const ByteSpan bytes = rows.getColumn(1).getSpan();
        const std::int64_t version = _db.Records().Readable(rows.getColumn(2).getInt64());
        if (kept && kept->LastTurn && kept->LastTurn->Number == number && kept->LastTurn->Turn.Version == version &&
            std::ranges::equal(kept->LastTurn->Turn.Record, bytes)) {
            lastTurn = kept->LastTurn;
            continue;
        }
        if (cache) {
            // Decoded below, unless another load decodes the same bytes meanwhile.
            lastTurn = StoredTurn{.Number = number, .Turn = {Bytes(bytes.begin(), bytes.end()), version}};
            continue;
        }
        decodeTurn(number, bytes, version);
    }
    if (kept && kept->LastTurn == lastTurn) {
        return kept;
    }
    if (kept) {
        // The record is as kept but its last turn is not, as after a mod amended it between turns.
        record = kept->Record;
        kept.reset();
    }
    GameCache::Boarding boarding;
    if (cache) {
        boarding = cache->Board(gameID, record, lastTurn ? std::optional(lastTurn->Number) : std::nullopt,
                                lastTurn ? lastTurn->Turn : StoredRecord{});
        if (!boarding.Leads()) {
            if (std::shared_ptr<const DecodedGame> shared = boarding.Wait()) {
                return shared;
            }
        } else if (std::shared_ptr<const DecodedGame> landed = cache->Find(gameID, record.Record, record.Version);
                   landed && landed->LastTurn == lastTurn) {
            // Another load decoded the same bytes between this one's look and its boarding.
            boarding.Land(landed);
            return landed;
        }
        if (lastTurn) {
            decodeTurn(lastTurn->Number, lastTurn->Turn.Record, lastTurn->Turn.Version);
        }
    }
    std::shared_ptr<const MapDetails> map = MapOf(record);
    HostedGame game =
        HostedGame::Deserialize(record.Record, static_cast<std::uint16_t>(record.Version), map, std::move(turns));
    auto decoded = std::make_shared<DecodedGame>(
        DecodedGame{.Record = std::move(record), .LastTurn = std::move(lastTurn), .Game = std::move(game)});
    // Only a game on a packed map, which no write changes, is kept: a designed map is read with its game.
    if (cache && map == FindMap(_core.Options, decoded->Game.Settings().MapID)) {
        cache->Keep(gameID, decoded, decoded->Record, decoded->StoredBytes());
        boarding.Land(decoded);
    } else {
        own = true;
    }
    return decoded;
}

std::shared_ptr<const DecodedGame> GameStore::DecodeAsSaved(const StoredRecord& record, const HostedGame& game) {
    if (!_core.DecodedGames) {
        return nullptr;
    }
    // Only a game on a packed map is kept, and the game names its map already: the record's settings need not be
    // read for it.
    std::shared_ptr<const MapDetails> map = FindMap(_core.Options, game.Settings().MapID);
    if (!map) {
        return nullptr;
    }
    // As a load of the latest turn decodes it: the turns before the last are left empty.
    const std::vector<GameTurnPtr>& turns = game.Turns;
    std::vector<GameTurnPtr> latest(turns.size());
    std::optional<StoredTurn> lastTurn;
    if (!turns.empty()) {
        latest.back() = turns.back();
        lastTurn = StoredTurn{.Number = std::ssize(turns) - 1, .Turn = Stored(_db, *turns.back())};
    }
    return std::make_shared<const DecodedGame>(
        DecodedGame{.Record = record,
                    .LastTurn = std::move(lastTurn),
                    .Game = HostedGame::Deserialize(record.Record, static_cast<std::uint16_t>(record.Version),
                                                    std::move(map), std::move(latest))});
}

void KeepOnceCommitted(Call& call, GameIDType gameID, std::shared_ptr<const DecodedGame> decoded) {
    if (!decoded || !call.Server.DecodedGames) {
        return;
    }
    call.AfterCommit.push_back([cache = call.Server.DecodedGames, gameID, decoded = std::move(decoded)] {
        cache->Keep(gameID, decoded, decoded->Record, decoded->StoredBytes());
    });
}

HostedGame GameStore::Load(GameIDType gameID, GameHistory history, StoredRecord* asStored) {
    bool own = false;
    const std::shared_ptr<const DecodedGame> decoded = Decode(gameID, history, own);
    if (asStored) {
        *asStored = decoded->Record;
    }
    // One that nobody else holds is this load's own to take apart.
    HostedGame game = own ? std::move(const_cast<DecodedGame&>(*decoded).Game) : decoded->Game;
    LinkMods(game);
    return game;
}

std::shared_ptr<const HostedGame> GameStore::Read(GameIDType gameID) {
    bool own = false;
    std::shared_ptr<const DecodedGame> decoded = Decode(gameID, GameHistory::Latest, own);
    if (decoded->Game.Settings().Mods.empty()) {
        const HostedGame* game = &decoded->Game;
        return {std::move(decoded), game};
    }
    // Mods are linked as they are kept now, and their units parse themselves as they are first read: a copy of
    // the reader's own.
    auto game = std::make_shared<HostedGame>(own ? std::move(const_cast<DecodedGame&>(*decoded).Game) : decoded->Game);
    LinkMods(*game);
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

void GameStore::Save(HostedGame& game, const StoredRecord* record, const StoredTurn* lastTurn) {
    const GameIDType gameID = game.Game.ID;
    // The last stored turn is written again if a mod amended it between turns; left as it was, it is not, since
    // on PostgreSQL its row rewritten would meet every other commit that read that game's turns.
    const bool turnPlayed = game.StoredTurns < std::ssize(game.Turns);
    const bool lastAmended = game.StoredTurns > 0 && game.StoredTurns <= std::ssize(game.Turns) &&
                             game.Turns[static_cast<std::size_t>(game.StoredTurns - 1)] != game.StoredLastTurn;
    for (int number = lastAmended ? game.StoredTurns - 1 : game.StoredTurns; number < std::ssize(game.Turns);
         ++number) {
        // One encoded ahead is written again if the store has since turned to an older version.
        StoredRecord turn = lastTurn && lastTurn->Number == number && lastTurn->Turn.Version <= _db.Records().Writes()
                                ? lastTurn->Turn
                                : Stored(_db, *game.Turns[number]);
        _db.Execute("INSERT OR REPLACE INTO game_turns (game, number, turn, version) VALUES (?, ?, ?, ?)",
                    {Id(gameID), std::int64_t{number}, std::move(turn.Record), turn.Version});
    }
    game.StoredTurns = static_cast<int>(game.Turns.size());
    game.StoredLastTurn = game.Turns.empty() ? nullptr : game.Turns.back();
    // What the mods' hooks took goes with the save that keeps what they did, so a write that is undone leaves no
    // figures of it.
    KeepModPerformance(_db, game.TakeModPerformance());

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
