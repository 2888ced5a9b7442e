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
    GameCache::Boarding boarding;
    if (cache) {
        // The mark alone tells whether a kept copy is the stored game; the record and turns are read only where none
        // is.
        std::optional<GameMark> mark;
        {
            Rows rows = _db.Query(GameRows::kMarkOf, {Id(gameID)});
            Require(rows.executeStep(), ErrorTypes::ServerGameKeyNotFound);
            if (!rows.getColumn(0).isNull()) {
                mark = rows.getColumn(0).getInt64();
            }
        }
        if (mark) {
            if (std::shared_ptr<const DecodedGame> kept = cache->Find(gameID, *mark)) {
                return kept;
            }
            boarding = cache->Board(gameID, *mark);
            if (!boarding.Leads()) {
                if (std::shared_ptr<const DecodedGame> shared = boarding.Wait()) {
                    return shared;
                }
            } else if (std::shared_ptr<const DecodedGame> landed = cache->Find(gameID, *mark)) {
                // Another load decoded the same stored game between this one's look and its boarding.
                boarding.Land(landed);
                return landed;
            }
        }
    }

    StoredRecord record;
    std::optional<GameMark> mark;
    {
        Rows rows = _db.Query("SELECT record, version, mark FROM games WHERE id = ?", {Id(gameID)});
        Require(rows.executeStep(), ErrorTypes::ServerGameKeyNotFound);
        const ByteSpan bytes = rows.getColumn(0).getSpan();
        record = {Bytes(bytes.begin(), bytes.end()), _db.Records().Readable(rows.getColumn(1).getInt64())};
        if (!rows.getColumn(2).isNull()) {
            mark = rows.getColumn(2).getInt64();
        }
    }
    Rows rows = _db.Query(history == GameHistory::Whole
                              ? "SELECT number, turn, version FROM game_turns WHERE game = ? ORDER BY number"
                              : "SELECT number, turn, version FROM game_turns WHERE game = ? ORDER BY number DESC "
                                "LIMIT 1",
                          {Id(gameID)});
    std::optional<StoredTurn> lastTurn;
    std::vector<GameTurnPtr> turns;
    while (rows.executeStep()) {
        const std::int64_t number = rows.getColumn(0).getInt64();
        const ByteSpan bytes = rows.getColumn(1).getSpan();
        const std::int64_t version = _db.Records().Readable(rows.getColumn(2).getInt64());
        // Turns are numbered from 0 without gaps, so the last one's number tells how many there are.
        const auto index = static_cast<std::size_t>(number);
        if (turns.size() <= index) {
            turns.resize(index + 1);
        }
        GameTurn turn;
        BinaryIO::Reader(bytes, static_cast<std::uint16_t>(version)).Bare(turn);
        turns[index] = std::make_shared<const GameTurn>(std::move(turn));
        if (cache) {
            lastTurn = StoredTurn{.Number = number, .Turn = {Bytes(bytes.begin(), bytes.end()), version}};
        }
    }
    std::shared_ptr<const MapDetails> map = MapOf(record);
    HostedGame game =
        HostedGame::Deserialize(record.Record, static_cast<std::uint16_t>(record.Version), map, std::move(turns));
    auto decoded = std::make_shared<DecodedGame>(DecodedGame{
        .Record = std::move(record), .LastTurn = std::move(lastTurn), .Game = std::move(game), .Mark = mark});
    // Only a game on a packed map, which no write changes, is kept: a designed map is read with its game.
    if (cache && mark && map == FindMap(_core.Options, decoded->Game.Settings().MapID)) {
        cache->Keep(gameID, decoded);
        boarding.Land(decoded);
    } else {
        own = true;
    }
    return decoded;
}

std::shared_ptr<const DecodedGame> GameStore::DecodeAsSaved(const StoredRecord& record, const HostedGame& game,
                                                            GameMark mark) {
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
                                                    std::move(map), std::move(latest)),
                    .Mark = mark});
}

void KeepOnceCommitted(Call& call, GameIDType gameID, std::shared_ptr<const DecodedGame> decoded) {
    if (!decoded || !call.Server.DecodedGames) {
        return;
    }
    call.AfterCommit.push_back(
        [cache = call.Server.DecodedGames, gameID, decoded = std::move(decoded)] { cache->Keep(gameID, decoded); });
}

HostedGame GameStore::Load(GameIDType gameID, GameHistory history, std::optional<GameMark>* mark) {
    bool own = false;
    const std::shared_ptr<const DecodedGame> decoded = Decode(gameID, history, own);
    if (mark) {
        *mark = decoded->Mark;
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

GameMark GameStore::Save(HostedGame& game, const MadeAhead* ahead) {
    const GameIDType gameID = game.Game.ID;
    // The last stored turn is written again if a mod amended it between turns; left as it was, it is not, since
    // on PostgreSQL its row rewritten would meet every other commit that read that game's turns.
    const bool turnPlayed = game.StoredTurns < std::ssize(game.Turns);
    const bool lastAmended = game.StoredTurns > 0 && game.StoredTurns <= std::ssize(game.Turns) &&
                             game.Turns[static_cast<std::size_t>(game.StoredTurns - 1)] != game.StoredLastTurn;
    // What was made ahead is encoded again where the store has since turned to an older version, and is then a
    // change of its own, with a mark of its own: a copy decoded from the forms made ahead holds their mark.
    const std::uint16_t writes = _db.Records().Writes();
    const bool asMadeAhead = ahead && ahead->Record && ahead->Record->Version <= writes &&
                             (!ahead->LastTurn || ahead->LastTurn->Turn.Version <= writes);
    const GameMark mark = asMadeAhead ? ahead->Mark : NewGameMark();
    const StoredTurn* const lastTurn = asMadeAhead ? ahead->LastTurn : nullptr;

    GameRow row{.Listing = ListingOf(game),
                .Creator = game.Creator,
                .Created = game.Created,
                .Wake = game.NextWake(),
                .Record = asMadeAhead ? *ahead->Record : StoredForm(_db, game),
                .Mark = mark};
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
    // The turns after the row, with its mark: a turn's row written with a mark other than its game's is taken for a
    // change of its own, and marks the game anew.
    for (int number = lastAmended ? game.StoredTurns - 1 : game.StoredTurns; number < std::ssize(game.Turns);
         ++number) {
        StoredRecord turn = lastTurn && lastTurn->Number == number ? lastTurn->Turn : Stored(_db, *game.Turns[number]);
        _db.Execute("INSERT OR REPLACE INTO game_turns (game, number, turn, version, mark) VALUES (?, ?, ?, ?, ?)",
                    {Id(gameID), std::int64_t{number}, std::move(turn.Record), turn.Version, mark});
    }
    game.StoredTurns = static_cast<int>(game.Turns.size());
    game.StoredLastTurn = game.Turns.empty() ? nullptr : game.Turns.back();
    // What the mods' hooks took goes with the save that keeps what they did, so a write that is undone leaves no
    // figures of it.
    KeepModPerformance(_db, game.TakeModPerformance());

    MarkBootedForSurrenderTutorial(_db, game);
    if (turnPlayed) {
        AwardTurnAchievements(_db, game);
    }
    TurnPictures::QueueIfNeeded(_db, game, turnPlayed);
    Coins coins = _after ? Coins(_db, _core, *_after) : Coins(_db);
    SettleGameEnd(_db, coins, game);
    return mark;
}

}  // namespace quorvel::server
