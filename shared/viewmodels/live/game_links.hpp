#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shared/foundation/core/lifetime.hpp"
#include "shared/model/game/game_zk.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/mods/mod.hpp"
#include "shared/protocol/games/latest_game_info.hpp"
#include "shared/protocol/messaging/reply.hpp"

namespace quorvel {

class GameSettings;
class ServerGameSP;
class Stopwatch;
struct GameInfo;
struct GameLinksReturn;

/// All that the client knows about one open game. The lobby and the live game share it.
class GameLinks {
public:
    /// Gets the chat that came with the game.
    using DoneDelegate = MessageReply<std::optional<std::vector<GameMessage>>>;

    /// Starts fetching the game, its settings and its map; `done` runs later, unless the links are gone by then.
    static std::shared_ptr<GameLinks> Create(GameIDType gameID, std::shared_ptr<ServerGameSP> singlePlayerGameOpt,
                                             DoneDelegate done);

    /// Links that are not populated yet.
    explicit GameLinks(GameIDType gameID, std::shared_ptr<ServerGameSP> singlePlayerGameOpt = nullptr)
        : GameID(gameID), SinglePlayerGameOpt(std::move(singlePlayerGameOpt)) {}

    const GameIDType GameID;
    /// The game itself, when it is hosted on this device.
    std::shared_ptr<ServerGameSP> SinglePlayerGameOpt;
    std::shared_ptr<const GameSettings> Settings;
    std::shared_ptr<const MapDetails> Map;
    /// The live game sets it, and replaces it with each turn.
    std::optional<LatestGameInfo> Latest;
    Dictionary<ModIDType, Mod> Mods;
    std::optional<Dictionary<ModIDType, std::string>> PlayerModDataOpt;
    bool HasAnyChat = false;

    bool IsDonePopulating() const { return Map != nullptr; }
    bool IsErrored() const { return _isErrored; }
    bool IsDisposed() const { return _isDisposed; }
    /// Drops the replies that are still to come. What is known stays readable.
    void Dispose();

    /// Every refresh replaces the record: never keep it, or one of its players, beyond the call at hand.
    GameZk& GameDetails() const { return *SharedGameDetails(); }
    const std::shared_ptr<GameZk>& SharedGameDetails() const;
    /// The viewer's seat, or null for a spectator.
    GamePlayer* Us() const;
    GamePlayer& RequireUs() const;
    bool IsUs(PlayerIDType playerID) const;
    /// "AI (was: Ann)" where that applies. Plain text.
    std::string PlayerName(PlayerIDType playerID) const;
    /// The same as a function, which gives empty text for anyone who is not in the game.
    PlayerNameFn PlayerNames() const;

    /// Null before the player has begun the first turn.
    const GameStanding* LatestStandingOpt() const;
    const GameStanding& LatestStanding() const;
    bool IsDistributing() const { return GameDetails().State == GameState::DistributingTerritories; }
    bool IsFinished() const { return GameDetails().State == GameState::Finished; }
    /// How many more cards the viewer's team must play or discard this turn.
    int MustUseCard() const;
    /// The territories that may be handed out at the start. Not for a custom scenario.
    DistributionMode BuildDistribution() const;

    /// Gives each player whose colour is not in the palette one that is.
    static void FixGameDetails(GameZk& game);
    /// Replaces the game record, and links the new one to the settings, the map and the players' profiles.
    void UpdateGameReference(GameZk game, std::optional<std::vector<GamePlayerPlayer>> playerReferences = {});
    void UpdatePlayersCache(std::vector<GamePlayerPlayer> records) { _playersCache = std::move(records); }

    /// Shows a player in another colour, on this device only.
    void ClientColorChange(PlayerIDType playerID, GameColor color);
    std::optional<GameColor> GetTrueColor(PlayerIDType playerID) const;

    GameInfo CreateGameInfoWithoutChatInfo() const;
    /// Whether one of the game's mods takes part in handling such a request.
    bool UsesMods(MessageType messageType) const;

private:
    void Fetch(const DoneDelegate& done);
    void EndGetGameLinks(const DoneDelegate& done, const Stopwatch& roundTrip, GameLinksReturn reply);
    void Fail(const DoneDelegate& done, const ServerException& error);
    void ApplyClientColorChanges();

    std::shared_ptr<GameZk> _gameDetails;
    std::vector<GamePlayerPlayer> _playersCache;
    Dictionary<PlayerIDType, GameColor> _clientColorChanges;
    Dictionary<PlayerIDType, std::optional<GameColor>> _trueColors;
    bool _isErrored = false;
    bool _isDisposed = false;
    Lifetime _lifetime;
};

}  // namespace quorvel
