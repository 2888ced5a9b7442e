#pragma once

#include "shared/authority/game/server_game.hpp"
#include "shared/model/settings/player_invite.hpp"
#include "shared/model/templates/bot.hpp"

namespace quorvel {

class GameTemplate;
struct GameInfo;
struct SinglePlayerLevelData;

/// What a local game knows of a player besides their seat, which holds the profile.
struct ClientGamePlayer {
    std::string Email;
    bool IsAI = false;

    bool operator==(const ClientGamePlayer&) const = default;
};

/// How a local game is made, besides its rules and seats.
struct LocalGameOptions {
    /// When above 0, the players are put into random teams of this size.
    int AtStartDivideIntoTeamsOf = 0;
    bool AllowMultipleHumans = false;
    bool SkipPermissionChecks = false;
    /// Gives the AIs their colours.
    const SinglePlayerLevelData* LevelDataOpt = nullptr;
    Bot AIType = Bot::Prod2_0Random;
};

/// A game against bots, hosted on the device. It is a value: a copy is an independent game, whose mods start afresh.
/// Picks, orders, surrenders, mods' messages and the AIs' turns either succeed or leave the game as it was.
class ServerGameSP final : public ServerGame {
public:
    /// The row id of every seat.
    static constexpr int GamePlayerID = -888;

    Dictionary<PlayerIDType, ClientGamePlayer> ClientPlayers;
    std::optional<std::string> IntroTextOpt;
    std::optional<std::vector<std::string>> AIDirectivesOpt;
    Bot AIType = Bot::Prod2_0Random;
    std::optional<std::string> GameTokenOpt;
    /// Whether the level's result has been recorded; absent when the game is no level.
    std::optional<bool> RecordedWin;
    bool IsCustomGame = false;
    /// The player is beating their own level in order to publish it.
    bool IsPublishing = false;
    bool SuppressBannerAds = false;

    /// An empty game, for a reader to fill and to link to its settings and map.
    ServerGameSP() = default;

    // These give a game that is ready for its first picks or orders. The AIs have not moved yet.
    static ServerGameSP Create(GameIDType gameID, std::span<const PlayerInvite> invites, GameStartSettings settings,
                               std::shared_ptr<const MapDetails> map, const LocalGameOptions& options = {});
    static ServerGameSP CreateLevel(GameIDType gameID, const GameTemplate& level,
                                    std::shared_ptr<const MapDetails> map);
    static ServerGameSP CreateCustomGame(GameIDType gameID, GameStartSettings settings,
                                         std::span<const PlayerInvite> players, int atStartDivideIntoTeamsOf,
                                         std::shared_ptr<const MapDetails> map, bool skipPermissionChecks);

    bool TerritoriesPicked(PlayerIDType playerID, const TerritoryPicks& picks, bool autopilotUsed = false) override;
    bool SendOrders(PlayerIDType playerID, int turnNumber, const OrderList& orders,
                    bool autopilotUsed = false) override;
    bool Surrender(PlayerIDType playerID, bool surrender) override;
    std::string GameCustomMessage(PlayerIDType sentBy, ModIDType modID, std::string_view payload) override;

    /// Lets every AI that has not committed pick or order, by the game's own bot or by another.
    void TakeAiTurns();
    void TakeAiTurns(const BotMaker& makeBot);
    Bot SinglePlayerBot() const;
    std::span<const std::string> AIDirectives() const;

    bool IsTutorial() const;
    GameOverState IsGameOver() const override;

    /// The game as lists show it.
    GameInfo CreateGameInfoSPE() const;
    /// Gives the human's seat the name and colour of the player who has just signed in.
    void ChangeUnauthToAuthedPlayer();
    /// Frees the mods' scripts. The next hook loads them again.
    void ResetModContext() { _modContext.Context.reset(); }

private:
    /// Scripts point into the game object that they ran for, so they never pass to another.
    struct OwnModContext {
        std::unique_ptr<IModContext> Context;

        OwnModContext() = default;
        OwnModContext(const OwnModContext&) noexcept {}
        OwnModContext(OwnModContext&& other) noexcept { other.Context.reset(); }
        OwnModContext& operator=(OwnModContext) noexcept {
            Context.reset();
            return *this;
        }
    };

    bool IsVotedToEnd() const override { return false; }
    bool IsAdmin(PlayerIDType) const override { return false; }
    void ConvertHumanToAI(PlayerIDType playerID) override;
    bool InvokeModHookInternal(ModHook hook, const ModHookArguments& arguments,
                               std::optional<ModIDType> onlyThisModOpt) override;
    void PlayerSurrenderAccepted(const GamePlayer& player) override { EndIfHuman(player); }
    void PlayerEliminated(const GamePlayer& player) override { EndIfHuman(player); }
    void PostTurnAdvance() override;
    /// A game on the device boots nobody, so it banks no time.
    void UpdateBankedTimes() override {}

    /// What `RestoreOnFailure` keeps aside, to put back when the change fails.
    enum class Keep {
        All,
        /// For a change that never writes the latest standing.
        AllButStanding,
    };
    template <class Change>
    auto RestoreOnFailure(Change change, Keep keep = Keep::All);
    /// Whether the player's commit would be the one that resolves the turn.
    bool IsLastToCommit(PlayerIDType playerID) const;
    void EndIfHuman(const GamePlayer& playerWhoLeft);
    void CheckEndTutorial();

    OwnModContext _modContext;
};

namespace MakeSPfromMP {

/// A local game in which our player finishes an ended multi-player game against the AI. That game must be linked to
/// its settings and map, and the standing be free of fog. The new game has its id until the caller gives it another.
ServerGameSP Go(const GameZk& game, PlayerIDType ourPlayerID, const GameStanding& latestStanding);

}  // namespace MakeSPfromMP
}  // namespace quorvel
