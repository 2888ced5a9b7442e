#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "shared/ai/bot_factory.hpp"
#include "shared/authority/mods/mod_hooks.hpp"
#include "shared/foundation/core/clone_ptr.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/foundation/records/fields.hpp"
#include "shared/model/game/game_turn.hpp"
#include "shared/model/game/game_zk.hpp"
#include "shared/model/orders/game_order.hpp"
#include "shared/model/standing/game_standing.hpp"

namespace quorvel {

class GameSettings;
class GameStartSettings;

/// A change of a player's state, which becomes an order at the start of the next turn.
struct PendingStateTransition {
    PlayerIDType PlayerID;
    GamePlayerState NewState{};
    bool TurningIntoAI = false;
    bool TakingOverForAI = false;

    /// Saves keep the first three, under short names; only a game in progress takes over for a bot.
    void Fields(auto& io) {
        io("PlayerID", PlayerID, Xml("pid"));
        io("NewState", NewState, Xml("new"));
        io("TurningIntoAI", TurningIntoAI, Xml("ai"));
        io("TakingOverForAI", TakingOverForAI, NoXml);
    }

    bool operator==(const PendingStateTransition&) const = default;
    std::string ToString() const;
};

enum class GameOverState { StillGoing, GameEnded, GameEndedByVTE };

using TerritoryPicks = std::vector<TerritoryIDType>;

/// All that is stored of a game, free of fog. A copy is independent and cheap: what it shares with its source (the
/// settings, the map, past standings, played turns and stored orders) is replaced when it changes, never edited.
struct ServerGameRecord {
    /// Linked to the settings and the map.
    GameZk Game;

    // Each standing is null until the game has got that far.
    /// What players pick their territories from.
    std::shared_ptr<const GameStanding> DistributionStanding;
    std::shared_ptr<const GameStanding> TurnZeroStanding;
    /// From before the latest turn.
    std::shared_ptr<const GameStanding> PreviousTurnStanding;
    ClonePtr<GameStanding> LatestTurnStanding;
    /// Every played turn, the oldest first. A host that keeps its games in a store may load only the last one and
    /// leave those before it null, as long as nothing asks for them.
    std::vector<GameTurnPtr> Turns;

    std::optional<Dictionary<PlayerIDType, TerritoryPicks>> ActiveTerritoryPicks;
    /// The order in which the picks were honoured.
    std::optional<std::vector<PlayerIDType>> PickOrder;
    /// The base order of the cycling move orders, made on first use.
    std::optional<std::vector<PlayerIDType>> CyclicMoveOrder;

    /// What each player has sent for the coming turn, committed or not.
    std::optional<Dictionary<PlayerIDType, OrderList>> ActiveTurnOrders;
    std::optional<std::vector<PendingStateTransition>> PendingStateTransitions;
    /// Resolved ahead of everything that players and mods order in the coming turn.
    std::optional<OrderList> PendingOrdersOpt;

    Dictionary<ModIDType, std::string> PrivateModDataSerialized;
    Dictionary<ModIDType, Dictionary<PlayerIDType, std::string>> PlayerModData;

    /// The settings in brief, for lists of games.
    std::string CachedSettingString;

    // Kept for the host and shown to mods. The rules never read them.
    bool CreatedByAPI = false;
    int CoinPrize = 0;
    int CoinCreationFee = 0;
    int ModTimeouts = 0;
    std::optional<int> RequiredPlayerCount;
    std::optional<int> MegaGame;
    std::optional<DateTime> SentAbandonEmail;
};

/// The authority on one game: it deals the territories, takes picks and orders, resolves turns, decides the end and
/// tells each player what they may see. A refusal is a `ServerException`. An operation that fails may leave the game
/// half changed; it is for the host to go back to a copy.
class ServerGame : public ServerGameRecord {
public:
    virtual ~ServerGame() = default;

    const GameSettings& Settings() const { return Game.LinkedSettings(); }
    const MapDetails& Map() const { return Game.LinkedMap(); }

    // Setting up, in this order. The host seats the players after the first step.

    void CreateHelper(GameIDType gameID, int atStartDivideIntoTeamsOf, const GameStartSettings& settings,
                      std::shared_ptr<const MapDetails> map);
    void DetermineRandomTeams();
    /// Deals the territories and starts play, or lets the players pick.
    void StartTerritoryDistributionPhase();

    void SetCachedSettingsString();

    // What players send.

    /// Starts the player's clock, and gives the standing as they see it.
    GameStanding BeginFirstTurn(PlayerIDType playerID);
    /// True when these were the last picks, and play has started.
    virtual bool TerritoriesPicked(PlayerIDType playerID, const TerritoryPicks& picks, bool autopilotUsed = false);
    /// Commits copies of the orders. True when they were the last, and the turn has been resolved.
    virtual bool SendOrders(PlayerIDType playerID, int turnNumber, const OrderList& orders, bool autopilotUsed = false);

    struct SendOutcome {
        /// Why the orders were kept only as orders in progress.
        std::optional<ServerException> Refusal;
        bool GameAdvanced = false;
    };
    SendOutcome TrySendOrders(PlayerIDType playerID, int turnNumber, const OrderList& orders,
                              bool autopilotUsed = false);
    void SaveNewInProgressOrders(PlayerIDType playerID, const OrderList& orders);

    /// Declares or withdraws a surrender. True when it took effect.
    virtual bool Surrender(PlayerIDType playerID, bool surrender);
    /// Hands a serialized table to one mod, and returns its serialized answer.
    virtual std::string GameCustomMessage(PlayerIDType sentBy, ModIDType modID, std::string_view payload);

    /// Has a bot pick or order for each AI that has yet to commit. The last commit moves the game on.
    void MakeAIOrders(const BotMaker& makeBot, std::span<const std::string> directives = {});
    /// Has the bot pick or order for one seat, from what that seat can see.
    void PlaySeat(PlayerIDType playerID, ISendrakAI& bot, Stopwatch timer = {},
                  std::span<const std::string> directives = {});

    // What players see. A requester who is absent or has no seat is a spectator.

    LatestGameInfo GetLatestGameInfo(std::optional<PlayerIDType> requester) const;
    GameZk GetGameDetailsForClient(std::optional<PlayerIDType> requester) const;
    /// Oldest first. No indexes means all the turns.
    std::vector<GameTurnPtr> GetTurns(std::vector<int> indexes, std::optional<PlayerIDType> requester,
                                      bool skipFog = false) const;
    /// Numbered as for `GetGameStanding`. Nothing while a look would give a head start in a timed first turn.
    std::optional<std::vector<GameStanding>> GetGameStandingsForPlayer(
        std::vector<int> turnNumbers, std::optional<PlayerIDType> requester, bool admin = false,
        std::optional<int> clientVersion = std::nullopt) const;
    /// Free of fog, after so many turns; -1 is the distribution. Only the first two and the last two are kept.
    const GameStanding& GetGameStanding(int turnNumber) const;
    /// Free of fog.
    const GameTurnPtr& LatestTurn() const;
    std::optional<TerritoryPicks> TryGetTerritoryPicks(std::optional<PlayerIDType> requester,
                                                       PlayerIDType targetPlayerID) const;
    TerritoryPicks GetTerritoryPicks(std::optional<PlayerIDType> requester, PlayerIDType targetPlayerID) const;
    /// Nothing when no mod keeps data for any player.
    std::optional<Dictionary<ModIDType, std::string>> GetPlayerModData(PlayerIDType playerID) const;

    // The end.

    virtual GameOverState IsGameOver() const;
    void EndGame(bool votedToEnd, bool noWinners);
    /// Ends the game if it is over, and otherwise moves it on if it was only waiting for the player who left.
    void OnPlayerRemoved(std::optional<PlayerIDType> playerThatInvoked);

    // Mods.

    /// True when some mod ran.
    bool InvokeModHook(ModHook hook, const ModHookArguments& arguments,
                       std::optional<ModIDType> onlyThisModOpt = std::nullopt);
    /// For the running mod, between turns. The change is also written into the last turn, so that replays agree.
    void SetPlayerResource(const Mod& runningMod, PlayerIDType playerID, ResourceType type, int newValue);

protected:
    ServerGame() = default;
    ServerGame(const ServerGame&) = default;
    ServerGame(ServerGame&&) = default;
    ServerGame& operator=(const ServerGame&) = default;
    ServerGame& operator=(ServerGame&&) = default;

    // What a host decides.
    virtual bool IsVotedToEnd() const = 0;
    virtual bool IsAdmin(PlayerIDType playerID) const = 0;
    virtual void ConvertHumanToAI(PlayerIDType playerID) = 0;
    virtual bool InvokeModHookInternal(ModHook hook, const ModHookArguments& arguments,
                                       std::optional<ModIDType> onlyThisModOpt) = 0;

    // What a host is told.
    virtual void PlayerSurrenderAccepted(const GamePlayer& player) = 0;
    /// In the middle of a turn.
    virtual void PlayerEliminated(const GamePlayer& player) = 0;
    virtual void PostTurnAdvance() = 0;
    /// At the end of every turn, the picks' included, while each seat's clock still reads when the turn began: a
    /// host that keeps a bank of boot time settles it here.
    virtual void UpdateBankedTimes() = 0;

private:
    friend class TurnAdvance;

    /// The seat of a player who may act in one of these states of the game.
    GamePlayer& PlayingSeat(PlayerIDType playerID, std::initializer_list<GameState> states);
    void RequireState(std::initializer_list<GameState> states) const;
    void RequireStarted() const;
    /// Nothing for a spectator.
    std::optional<PlayerIDType> Seated(std::optional<PlayerIDType> requester) const;
    bool AllHaveCommitted() const;
    void Log(std::string_view message) const;

    void CleanTeamsAndSlots();
    void SetTurnZeroStanding(GameStanding standing, ModHook hook);
    void StartPlayingPhase(GameStanding standing);
    /// A player who holds no territory when play begins, as a mod may leave one, is out before the first turn.
    /// True when one was.
    bool EliminateLandlessAtStart();

    bool CheckTerritoryPicks(std::optional<PlayerIDType> playerThatAdvanced);
    void OrdersOrPicksCommitted(GamePlayer& player, bool autopilotUsed);
    void RecordSampleForBoot(GamePlayer& player);

    bool CheckForAdvanceTurn(std::optional<PlayerIDType> playerThatAdvanced);
    void DropOrdersOfPlayersWhoLeft();
    void UpdateGameSpeed(std::optional<PlayerIDType> playerThatInvoked);
    void UpdateLastTurnTime(bool gameEnded);
    void UpdateLastTurn(const std::function<void(GameTurn&)>& amend);

    bool CheckGameOver();
    bool OneHumanRemains() const;
    bool CheckSurrender(GamePlayer& player, std::optional<PlayerIDType> playerThatInvoked);
    void InsertPendingStateTransition(const PendingStateTransition& transition);

    std::vector<GameTurnPtr> FogTurns(std::span<const int> indexes, std::optional<PlayerIDType> requester) const;
    /// Throws for a turn that was left unloaded.
    const GameTurnPtr& TurnAt(int index) const;

    std::optional<ModHook> _invokingModHook;
};

}  // namespace quorvel
