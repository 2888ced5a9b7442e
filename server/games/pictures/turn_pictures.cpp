#include "server/games/pictures/turn_pictures.hpp"

#include <chrono>
#include <exception>
#include <filesystem>
#include <optional>
#include <utility>

#include "server/accounts/login_check.hpp"
#include "server/community/clans/clans.hpp"
#include "server/games/hosted/hosted_game.hpp"
#include "server/games/maps/territory_painting.hpp"
#include "server/games/store/game_rows.hpp"
#include "server/games/store/game_store.hpp"
#include "server/maps/map_files.hpp"
#include "server/net/server_core.hpp"
#include "server/net/server_options.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/model/game/game_color.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/map/territory_index_image.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/protocol/games/game_info.hpp"

namespace quorvel::server {
namespace {

/// Territories still to be picked.
constexpr std::uint32_t kTurnPicturePickable = 0x4f7a52;
/// The territory picture is four times the season picture's size; a list's thumbnail needs a quarter of it.
constexpr int kTurnPictureShrink = 4;
constexpr int kTurnPicturesAtOnce = 20;
constexpr auto kTurnPicturesInterval = std::chrono::seconds(2);

/// Below the server's files: the dynamic files lie in "s3/".
std::string TurnPictureFile(const std::string& path) {
    return "s3/" + path;
}

/// The picture at that turn, or nothing where the lists show the map's own picture instead.
std::optional<TurnPictures::Wanted> PictureAt(const GameInfo& listed, int turn) {
    const MoveOrderEnum moveOrder = listed.SettingsOpt ? listed.SettingsOpt->MoveOrder : MoveOrderEnum::NoLuckCycle;
    const bool autoDist = listed.SettingsOpt ? listed.SettingsOpt->AutoDistribution : true;
    const Thumbnail picture = GameZk::TurnThumbnail(listed.State, listed.FogLevel, listed.MapID, turn, listed.GameID,
                                                    listed.MapRev, moveOrder, autoDist);
    if (picture.Path == MapDetails::FogThumbnail(listed.MapID, listed.MapRev).Path) {
        return std::nullopt;
    }
    return TurnPictures::Wanted{.Path = picture.Path, .Turn = turn};
}

/// A picture to draw: where it goes, the colours of its territories, and the older ones that no list asks for now.
struct TurnPicture {
    std::string Path;
    Dictionary<TerritoryIDType, std::uint32_t> Fills;
};

struct GamePictures {
    std::shared_ptr<const MapDetails> Map;
    bool Finished = false;
    std::vector<TurnPicture> Draw;
    std::vector<std::string> Remove;
};

GamePictures ReadGamePictures(ServerCore& core, GameIDType gameID) {
    return core.Db.Read([&](Transaction& db) {
        GameStore store(core, db);
        const HostedGame game = store.Load(gameID);
        GamePictures pictures{.Map = game.Game.SharedMap(), .Finished = game.Game.State == GameState::Finished};
        for (TurnPictures::Wanted& wanted : TurnPictures::WantedNow(game)) {
            pictures.Draw.push_back(
                {std::move(wanted.Path), TurnPictures::FillsOf(game.Game, game.GetGameStanding(wanted.Turn))});
        }
        // What a list asked for while the game ran, once two turns have passed or the game is over.
        const GameInfo listed = ListingOf(game);
        GameInfo running = listed;
        running.State = GameState::Playing;
        const int last = game.Game.NumberOfTurns;
        for (const int turn :
             listed.State == GameState::Finished ? std::vector{last - 1, last} : std::vector{last - 2}) {
            if (turn >= 0) {
                if (const auto old = PictureAt(running, turn)) {
                    pictures.Remove.push_back(old->Path);
                }
            }
        }
        return pictures;
    });
}

/// The game whose picture a served file is: "Data/Thumbs/Games/<id / 10000>/<id>/Turn<n>[f].jpg".
std::optional<GameIDType> PictureGameOf(const std::filesystem::path& file) {
    const std::string name = file.filename().string();
    if (!name.starts_with("Turn") || !name.ends_with(".jpg")) {
        return std::nullopt;
    }
    const std::filesystem::path game = file.parent_path();
    const std::filesystem::path games = game.parent_path().parent_path();
    if (games.filename() != "Games" || games.parent_path().filename() != "Thumbs" ||
        games.parent_path().parent_path().filename() != "Data") {
        return std::nullopt;
    }
    const std::optional<int> id = SharedUtility::TryParseInt(game.filename().string());
    return id ? std::optional(GameIDType(*id)) : std::nullopt;
}

bool IsFinalPicture(const std::filesystem::path& file) {
    return file.stem().string().ends_with("f");
}

/// Paints those of the game's pictures that are not there yet, from its map's territory picture: behind the requests
/// where nobody waits for them (`ServerCore::RunBehind`), else on the calling thread.
void PaintMissing(ServerCore& core, const MapDetails& map, std::vector<TurnPicture> pictures, bool behindRequests) {
    // A turn's board never changes once played: a game saved again, as it is while it is picked or once it is over,
    // costs only this look.
    std::erase_if(pictures, [&](const TurnPicture& picture) {
        return std::filesystem::exists(core.Options.DataDir / "files" / TurnPictureFile(picture.Path));
    });
    if (pictures.empty()) {
        return;
    }
    const auto paint = [&] {
        std::vector<Bytes> painted;
        const std::optional<TerritoryIndexImage> territories = TerritoryPictureOf(core.Options, map);
        if (territories && territories->Width >= kTurnPictureShrink && territories->Height >= kTurnPictureShrink) {
            for (const TurnPicture& picture : pictures) {
                painted.push_back(PaintTerritories(*territories, picture.Fills, kTurnPictureShrink));
            }
        }
        return painted;
    };
    const std::vector<Bytes> painted = behindRequests ? core.RunBehind(paint) : paint();
    for (std::size_t i = 0; i < painted.size(); ++i) {
        StoreServedFile(core, TurnPictureFile(pictures[i].Path), painted[i]);
    }
}

/// `asked` where a request waits for the pictures, which are then painted on its own thread.
void DrawGamePictures(ServerCore& core, GameIDType gameID, bool asked = false) {
    GamePictures pictures = ReadGamePictures(core, gameID);
    if (asked && !pictures.Finished) {
        return;
    }
    PaintMissing(core, *pictures.Map, std::move(pictures.Draw), !asked);
    for (const std::string& old : pictures.Remove) {
        RemoveServedFile(core, TurnPictureFile(old));
    }
}

/// The final board of a game that ended before its pictures were drawn (or whose map had no territory picture
/// then), drawn when a list first asks for it. Nothing for a game that is not over, nor one that is not there. Anyone
/// may ask, as anyone may read a finished game: an ask costs a worker the game's read, as reading its details does,
/// and a painting once, after which the file is served as it is.
bool DrawFinalPicture(ServerCore& core, const std::filesystem::path& relative) {
    const std::optional<GameIDType> game = PictureGameOf(relative);
    try {
        DrawGamePictures(core, *game, true);
    } catch (const ServerException&) {
        return false;
    }
    return std::filesystem::exists(core.Options.DataDir / "files" / relative);
}

}  // namespace

std::vector<TurnPictures::Wanted> TurnPictures::WantedNow(const HostedGame& game) {
    const GameInfo listed = ListingOf(game);
    const int last = listed.NumberOfTurns;
    std::vector<int> turns;
    switch (listed.State) {
        case GameState::DistributingTerritories: turns = {-1}; break;
        case GameState::Playing: turns = last > 0 ? std::vector{last - 1, last} : std::vector{0}; break;
        case GameState::Finished: turns = {last}; break;
        default: break;
    }
    std::vector<Wanted> wanted;
    for (const int turn : turns) {
        if (std::optional<Wanted> picture = PictureAt(listed, turn)) {
            wanted.push_back(std::move(*picture));
        }
    }
    return wanted;
}

Dictionary<TerritoryIDType, std::uint32_t> TurnPictures::FillsOf(const GameZk& game, const GameStanding& standing) {
    Dictionary<TerritoryIDType, std::uint32_t> fills;
    for (const auto& [id, territory] : standing.Territories) {
        if (territory.OwnerPlayerID == TerritoryStanding::AvailableForDistribution) {
            fills[id] = kTurnPicturePickable;
        } else if (const GamePlayer* holder = SharedUtility::GetValueOrNull(game.Players, territory.OwnerPlayerID);
                   holder && holder->Color) {
            fills[id] = static_cast<std::uint32_t>(holder->Color->IntColor());
        }
    }
    return fills;
}

void TurnPictures::QueueIfNeeded(Transaction& db, const HostedGame& game, bool turnPlayed) {
    const GameState state = game.Game.State;
    const bool justBegun = state == GameState::Playing && game.Game.NumberOfTurns <= 0;
    if (!turnPlayed && !justBegun && state != GameState::DistributingTerritories && state != GameState::Finished) {
        return;
    }
    // Drawn afresh at most once for the marks that a burst of commits leaves; a game whose pictures are all there
    // costs the painter only the look.
    db.Execute("INSERT OR REPLACE INTO game_pictures_due (game, due) VALUES (?, ?)",
               {std::int64_t{game.Game.ID.GetValue()}, TimeZk::Now().Ticks()});
}

void TurnPictures::DrawDue(ServerCore& core) {
    const std::vector<std::pair<GameIDType, std::int64_t>> due = core.Db.Read([](Transaction& db) {
        std::vector<std::pair<GameIDType, std::int64_t>> marks;
        Rows rows = db.Query("SELECT game, due FROM game_pictures_due ORDER BY due LIMIT ?",
                             {std::int64_t{kTurnPicturesAtOnce}});
        while (rows.executeStep()) {
            marks.emplace_back(GameIDType(rows.getColumn(0).getInt()), rows.getColumn(1).getInt64());
        }
        return marks;
    });
    for (const auto& [gameID, when] : due) {
        try {
            DrawGamePictures(core, gameID);
        } catch (const std::exception& error) {
            core.LogWarning("The pictures of game {} could not be drawn: {}", gameID, error.what());
        }
        // A game marked again since is drawn again at the next look.
        core.Db.Write([&](Transaction& db) {
            db.Execute("DELETE FROM game_pictures_due WHERE game = ? AND due = ?",
                       {std::int64_t{gameID.GetValue()}, when});
        });
    }
}

void TurnPictures::Start(ServerCore& core) {
    core.FileGuards.emplace_back([&core](const std::filesystem::path& file, std::string_view cookieHeader) {
        const std::optional<GameIDType> game = PictureGameOf(file);
        if (!game || IsFinalPicture(file)) {
            return true;
        }
        return core.Db.Read([&](Transaction& db) {
            const std::optional<PlayerIDType> reader = CookiePlayer(db, cookieHeader);
            return reader && GameRows(db).Member(*game, *reader).has_value();
        });
    });
    core.FileMakers.push_back(
        {.Claims =
             [](const std::filesystem::path& relative) {
                 return relative.begin() != relative.end() && *relative.begin() == "s3" && PictureGameOf(relative) &&
                        IsFinalPicture(relative);
             },
         .Make = [&core](const std::filesystem::path& relative) { return DrawFinalPicture(core, relative); }});
    core.Every("game pictures", std::chrono::duration_cast<std::chrono::milliseconds>(kTurnPicturesInterval),
               "The games' pictures could not be drawn", [&core] { DrawDue(core); });
}

}  // namespace quorvel::server
