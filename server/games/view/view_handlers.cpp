#include <algorithm>

#include "server/accounts/coin_leaderboard.hpp"
#include "server/accounts/daily_room.hpp"
#include "server/accounts/toasts.hpp"
#include "server/community/map_feedback.hpp"
#include "server/games/auto/auto_games.hpp"
#include "server/games/chat/game_chat.hpp"
#include "server/games/end/game_results.hpp"
#include "server/games/game_handlers.hpp"
#include "server/games/hosted/hooks_outside.hpp"
#include "server/games/lobby/lobby_rules.hpp"
#include "server/games/lobby/seat_prerequisites.hpp"
#include "server/games/maps/game_maps.hpp"
#include "server/games/play/running_game.hpp"
#include "server/levels/level_progress.hpp"
#include "server/maps/map_handlers.hpp"
#include "server/maps/map_readers.hpp"
#include "server/maps/map_store.hpp"
#include "server/mods/mod_store.hpp"
#include "server/net/handler_table.hpp"
#include "server/net/server_core.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/numbers/rounding.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/protocol/maps/map_info.hpp"
#include "shared/protocol/players/profile.hpp"
#include "shared/protocol/requests/game_list_requests.hpp"
#include "shared/protocol/requests/game_requests.hpp"
#include "shared/protocol/requests/lobby_requests.hpp"
#include "shared/protocol/requests/map_requests.hpp"
#include "shared/protocol/requests/report_requests.hpp"

// What a game shows: to its players their own view of it under the fog, to others no more than its outline.

namespace quorvel::server {
namespace {

std::vector<GamePlayerPlayer> References(const HostedGame& game) {
    std::vector<GamePlayerPlayer> profiles;
    for (const GamePlayer& seat : Values(game.Game.Players)) {
        if (seat.Player) {
            profiles.push_back(*seat.Player);
        }
    }
    return profiles;
}

/// Someone without a seat is a spectator, who sees what the fog leaves of a game.
std::optional<PlayerIDType> Seated(const HostedGame& game, std::optional<PlayerIDType> reader) {
    return reader && game.Game.Players.contains(*reader) ? reader : std::nullopt;
}

/// The seated reader of a game, or none for one who may only look at it: while it is played, nobody else may. Throws
/// `ServerException(NotInGame)`.
std::optional<PlayerIDType> ReaderOf(const HostedGame& game, std::optional<PlayerIDType> reader) {
    const std::optional<PlayerIDType> seated = Seated(game, reader);
    Require(seated || !game.IsRunning(), ErrorTypes::NotInGame);
    return seated;
}

std::optional<GameZk> GetGameDetails(Visitor& who, GameIDType gameID) {
    const auto read = GameStore(who.Request.Server, who.Db).Read(gameID);
    const HostedGame& game = *read;
    GameZk details = game.GetGameDetailsForClient(ReaderOf(game, who.ID));
    ShowWaitingAddresses(who.Db, game, who.ID, &details, nullptr);
    return std::optional(std::move(details));
}

std::optional<GameLinksReturn> GetGameLinks(Visitor& who, GameIDType gameID) {
    const auto read = GameStore(who.Request.Server, who.Db).Read(gameID);
    const HostedGame& game = *read;
    const std::optional<PlayerIDType> seated = ReaderOf(game, who.ID);
    GameLinksReturn links{.GameDetails = game.GetGameDetailsForClient(seated),
                          .PlayerReferences = References(game),
                          .Settings = game.Game.SharedSettings()};
    if (!MayKnowInviteCode(who.Db, game, who.ID)) {
        auto withoutCode = std::make_shared<GameSettings>(*links.Settings);
        withoutCode->GameInviteCode.reset();
        links.Settings = std::move(withoutCode);
    }
    ShowWaitingAddresses(who.Db, game, who.ID, &links.GameDetails, &links.PlayerReferences);
    // The device runs the game's mods too, from the files that the server holds for it.
    for (const std::shared_ptr<const Mod>& mod : game.Mods) {
        links.Mods.push_back(*mod);
    }
    if (seated) {
        GameChat chat(who.Db, game);
        links.Chat = chat.NewFor(*seated, chat.WithMarksOf(*seated, {}));
        links.HasAnyChat = chat.HasAnyFor(*seated);
        links.PlayerModDataOpt = game.GetPlayerModData(*seated);
    }
    if (who.ID) {
        links.ToastsOpt = WaitingToasts(who.Request.Server.Options, who.Db, *who.ID);
    }
    return std::optional(std::move(links));
}

std::optional<GameDetailsAndChat> GameRefresh(Caller& who, GameIDType gameID, bool getChat, bool getNonChat,
                                              std::int64_t highestPublic, std::int64_t highestTeam,
                                              bool getPlayerReferences,
                                              const std::optional<Message::PrivateChatViews>& views) {
    const auto read = ReadForReader(who, gameID);
    const HostedGame& game = *read;
    const std::optional<PlayerIDType> seated = Seated(game, who.ID);
    GameDetailsAndChat reply;
    if (getChat && seated) {
        GameChat chat(who.Db, game);
        reply.Chat = chat.NewFor(who.ID, chat.WithMarksOf(who.ID, {highestPublic, highestTeam, views}));
    }
    if (getNonChat) {
        reply.GameDetails = game.GetGameDetailsForClient(seated);
        if (seated) {
            reply.PlayerModDataOpt = game.GetPlayerModData(who.ID);
        }
    }
    if (getPlayerReferences) {
        reply.PlayerReferences = References(game);
    }
    ShowWaitingAddresses(who.Db, game, who.ID, reply.GameDetails ? &*reply.GameDetails : nullptr,
                         getPlayerReferences ? &reply.PlayerReferences : nullptr);
    return reply;
}

std::optional<LatestGameInfo> GetLatestGameInfo(Caller& who, GameIDType gameID) {
    LatestGameInfo latest = ReadForReader(who, gameID)->GetLatestGameInfo(who.ID);
    // A turn that ended the game may have brought points and a new level.
    latest.Toasts = WaitingToasts(who.Request.Server.Options, who.Db, who.ID);
    return latest;
}

void RegisterTurnWatched(Caller& who, GameIDType gameID, int turnNumber) {
    GameStore store(who.Request.Server, who.Db);
    HostedGame game = store.Load(gameID);
    GamePlayer& seat = CallersSeat(game, who.ID);
    if (turnNumber > seat.HighestTurnWatched && turnNumber <= game.Game.NumberOfTurns) {
        seat.HighestTurnWatched = turnNumber;
        store.Save(game);
    }
}

std::optional<GameSettings> GetGameSettings(Guest& guest, GameIDType gameID) {
    // Nobody is known here, so nobody learns the invite code from it.
    GameSettings settings = GameStore(guest.Request.Server, guest.Db).Read(gameID)->Settings();
    settings.GameInviteCode.reset();
    return settings;
}

/// Only a player of the game may speak to its mods, which trust who sent the message.
std::optional<std::string> GameCustomMessage(Caller& who, GameIDType gameID, ModIDType modID, bool,
                                             const std::string& payload) {
    GameStore store(who.Request.Server, who.Db);
    HostedGame game = store.Load(gameID);
    CallersSeat(game, who.ID);
    Require(game.Settings().Mods.contains(modID), ErrorTypes::ModKeyNotFound);
    std::string answer = RunHooksOf(game, "custom message", [sentBy = who.ID, modID, payload](HostedGame& on) {
        return on.GameCustomMessage(sentBy, modID, payload);
    });
    store.Save(game);
    return std::optional(std::move(answer));
}

/// A map in development is read by its designer alone, known here by the socket or the cookie of the post that asks,
/// since the request carries no login record.
std::optional<MapDetails> GetMapDetails(Guest& guest, MapIDType mapID) {
    const std::shared_ptr<const MapDetails> map = AnyMap(guest.Request.Server.Options, guest.Db, mapID);
    Require(MayReadMap(*map, UnsignedReader(guest.Request, guest.Db)), ErrorTypes::ServerMapKeyNotFound);
    return *map;
}

/// The maps that ship with the server, then those that players designed and published.
std::optional<std::vector<MapInfo>> GetMaps(Guest& guest) {
    std::vector<MapInfo> maps = *MapList(guest.Request.Server.Options);
    std::ranges::move(DesignedMaps(guest.Db).PublicMaps(), std::back_inserter(maps));
    return maps;
}

/// The window at the end shows once the game is over for the player, who may have left it before its end by
/// surrendering or being eliminated or booted: asking for it marks it seen.
std::optional<EndGameWindowData> GetEndGameWindowData(Caller& who, GameIDType gameID) {
    GameStore store(who.Request.Server, who.Db);
    HostedGame game = store.Load(gameID);
    GamePlayer& seat = CallersSeat(game, who.ID);
    Require(game.Game.State == GameState::Finished ||
                (seat.State != GamePlayerState::Playing && seat.State != GamePlayerState::Invited),
            ErrorTypes::InvalidGameState);
    if (!seat.SeenEndGameWindow) {
        seat.SeenEndGameWindow = true;
        store.Save(game);
    }
    EndGameWindowData data = EndOfGameFor(who.Db, gameID, who.ID);
    data.MyMapRating = StarsGiven(who.Request.Server.Options, who.Db, who.ID, game.Settings().MapID);
    // A game played for coins shows where the coins that the reader won this season put them.
    if (game.CoinPrize > 0) {
        data.LeaderboardOpt = CoinLeaderboards(who.Db).AroundPlayer(who.ID, TimeZk::UtcNow());
    }
    return data;
}

/// A game on the device: the player's rating of its map, and, for a level, their results on it as the server keeps
/// them.
std::optional<EndGameWindowDataSPE> GetEndGameWindowDataSPE(Caller& who, MapIDType map,
                                                            std::optional<TemplateIDType> level) {
    return EndGameWindowDataSPE{.IsLevel = level.has_value(),
                                .LevelResultsOpt = level ? LevelProgress(who.Db).Find(who.ID, *level) : std::nullopt,
                                .MyMapRating = StarsGiven(who.Request.Server.Options, who.Db, who.ID, map)};
}

/// A failure goes to the mod's author among the reports of their mod, with the game that it broke.
void ReportModFailure(Caller& who, std::optional<GameIDType> gameID, ModIDType modID, const std::string& message,
                      const std::string& log) {
    Require(who.Db.Integer("SELECT 1 FROM mods WHERE id = ?", {Id(modID)}).has_value(), ErrorTypes::ModKeyNotFound);
    SpendDailyRoom(who.Db, kModReportsOfAnAccount, std::to_string(who.ID.GetValue()),
                   static_cast<std::int64_t>(message.size() + log.size()), TimeZk::UtcNow());
    FileModReport(who.Db, {.Mod = modID, .Game = gameID, .ReportedBy = who.ID, .Message = message, .Log = log}, false);
}

/// Whether the game's host keeps out players with the reader's boot rate.
bool BootRateKeepsOut(GameStore& store, GameIDType gameID, const SeatCandidate& reader) {
    return std::ranges::any_of(
        store.Read(gameID)->Settings().OpenSeatPrerequisites, [&](const OpenSeatPrerequisite& demand) {
            return demand.PrerequisiteID == OpenSeatPrerequisiteEnum::BootPercentage && !Meets(reader, demand);
        });
}

/// The games that wait for players to fill their open seats, but for the reader's own. A game whose boot-rate
/// prerequisite the reader fails is left out and counted instead, so that the list can say why it is shorter.
std::optional<GetOpenGamesResult> GetOpenGames(Caller& who) {
    // The reader's boot rate beside the games, as the percentage that a game's boot prerequisite is judged by.
    FullProfileData played;
    AddPlayStatistics(who.Db, who.ID, played);
    GetOpenGamesResult reply{.BootPercentage = RoundHalfAway(played.BootPercentageInt / 100.0)};
    SeatCandidate reader;
    reader.Data.BootPercentage = reply.BootPercentage;
    GameStore store(who.Request.Server, who.Db);
    Rows rows = who.Db.Query(
        "SELECT g.id, g.listing, g.version FROM games g WHERE g.state = ? AND g.open_seats > 0 AND NOT EXISTS "
        "(SELECT 1 FROM game_members m WHERE m.game = g.id AND m.account = ?) AND NOT EXISTS "
        "(SELECT 1 FROM blocked_players b WHERE b.account = g.creator AND b.blocked = ?) "
        "ORDER BY g.created DESC LIMIT 100",
        {std::int64_t{static_cast<int>(GameState::WaitingForPlayers)}, Id(who.ID), Id(who.ID)});
    std::vector<std::pair<GameIDType, GameInfo>> open;
    while (rows.executeStep()) {
        open.emplace_back(GameIDType(rows.getColumn(0).getInt()),
                          server::FromStored<GameInfo>(who.Db, rows.getColumn(1).getSpan(), rows.getColumn(2)));
    }
    for (auto& [id, info] : open) {
        if (BootRateKeepsOut(store, id, reader)) {
            ++reply.GamesSkippedDueToBootPrereq;
        } else {
            reply.Games.push_back(std::move(info));
        }
    }
    return reply;
}

/// The same maps, each with what the reader said of its family: their stars and whether it is a favourite, by which
/// the browser filters and sorts.
std::optional<std::vector<MapInfo>> GetMapsAuthenticated(Caller& who) {
    Guest guest{who.Request, who.Db};
    std::optional<std::vector<MapInfo>> maps = GetMaps(guest);
    Dictionary<MapFamilyIDType, std::pair<int, bool>> said;
    Rows rows = who.Db.Query(
        "SELECT family, COALESCE(stars, 0), favorite FROM map_feedback WHERE account = ? AND (stars > 0 OR favorite <> "
        "0)",
        {Id(who.ID)});
    while (rows.executeStep()) {
        said.emplace(MapFamilyIDType(rows.getColumn(0).getInt()),
                     std::pair{rows.getColumn(1).getInt(), rows.getColumn(2).getInt() != 0});
    }
    if (maps && !said.empty()) {
        for (MapInfo& map : *maps) {
            if (const auto found = said.find(map.FamilyID); found != said.end()) {
                map.MyRating = static_cast<std::uint8_t>(std::clamp(found->second.first, 0, 5));
                map.IsFavorited = found->second.second;
            }
        }
    }
    return maps;
}

/// The game of an automatic series that is open now; when the last one has just filled, the next is made.
GameIDType GetOpenAutoGame(Caller& who, const std::string& autoGameID) {
    GameStore store(who.Request.Server, who.Db);
    return OpenAutoGame(store, autoGameID);
}

std::optional<std::vector<GameIDType>> GetRTGamesOnTemplate(Caller& who, TemplateIDType templateID) {
    std::vector<GameIDType> found;
    const MyGamesReturn mine =
        GameRows(who.Db).MyGames(who.ID, MyGamesFilterType::ActiveGames, MyGamesSort::CreatedDate, 1000, 0);
    for (const GameInfo& game : mine.Games) {
        if (game.RealTimeGame &&
            GameStore(who.Request.Server, who.Db).Read(game.GameID)->Settings().TemplateIDUsed == templateID) {
            found.push_back(game.GameID);
        }
    }
    return found;
}

}  // namespace

void AddGameViewHandlers(HandlerTable& table) {
    // The login record is optional for these, so they check it themselves.
    table.OnReadWithOptionalLogin(Message::GetGameDetailsAsync, GetGameDetails);
    table.OnReadWithOptionalLogin(Message::GetGameLinksAsync, GetGameLinks);
    table.On(Message::GameCustomMessageAsync, GameCustomMessage);
    table.OnRead(Message::GameRefreshAsync, GameRefresh);
    table.OnRead(Message::GetLatestGameInfoAuthenticatedAsync, GetLatestGameInfo);
    table.On(Message::RegisterTurnWatchedAsync, RegisterTurnWatched);
    table.OnRead(Message::GetGameSettingsAsync, GetGameSettings);
    table.OnRead(Message::GetMapDetailsAsync, GetMapDetails);
    table.OnRead(Message::GetMapsAsync, GetMaps);
    table.OnRead(Message::GetMapsAuthenticatedAsync, GetMapsAuthenticated);
    table.On(Message::GetEndGameWindowDataAsync, GetEndGameWindowData);
    table.OnRead(Message::GetEndGameWindowDataSPEAsync, GetEndGameWindowDataSPE);
    table.On(Message::ReportModFailureAsync, ReportModFailure);
    table.OnRead(Message::GetOpenGamesAsync, GetOpenGames);
    table.On(Message::GetOpenAutoGameAsync, GetOpenAutoGame);
    table.OnRead(Message::GetRTGamesOnTemplateAsync, GetRTGamesOnTemplate);
}

}  // namespace quorvel::server
