#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "shared/model/game/game_turn.hpp"
#include "shared/protocol/games/game_details.hpp"
#include "shared/protocol/games/latest_game_info.hpp"
#include "shared/protocol/messaging/auth.hpp"
#include "shared/protocol/messaging/reply.hpp"
#include "shared/viewmodels/singleplayer/local_game.hpp"

namespace quorvel {

/// The requests of an open game, wherever it is hosted. Each is its namesake in `Message` with one more argument in
/// front: the open game's local game, or null. A local game is changed at once, or not at all if it refuses; its reply
/// takes the form that the server's would, and never comes inside the call. It comes on the next pass of the timers,
/// or, when asked for while another reply of a local game is delivered, right after that one, in the same pass.
namespace SPEMessage {

void GameRefresh(const LocalGamePtr& gameOpt, const Auth& auth, GameIDType gameID, bool getChat, bool getNonChat,
                 std::int64_t highestPublicChatIDSeen, std::int64_t highestTeamChatIDSeen, bool getPlayerReferences,
                 std::optional<Dictionary<PlayerIDType, std::int64_t>> pmChatViews,
                 MessageReply<std::optional<GameDetailsAndChat>> callback);

/// A local game keeps it in its seat and in its save, as the server keeps it for an online game, so that a turn
/// watched once is not played again each time the game is opened.
void RegisterTurnWatched(const LocalGamePtr& gameOpt, const Auth& auth, GameIDType gameID, int turnNumber);

void GetLatestGameInfoAuthenticated(const LocalGamePtr& gameOpt, const Auth& auth, GameIDType gameID,
                                    MessageReply<std::optional<LatestGameInfo>> callback);

void GameCustomMessage(const LocalGamePtr& gameOpt, const Auth& authOpt, GameIDType gameID, ModIDType modID,
                       bool useMods, const std::string& payload, MessageReply<std::optional<std::string>> callback);

void Surrender(const LocalGamePtr& gameOpt, const Auth& auth, GameIDType gameID, bool surrender, bool useMods,
               MessageReply<> callback);

void SendOrders(const LocalGamePtr& gameOpt, const Auth& auth, GameIDType gameID, const OrderList& orders,
                int turnNumber, bool autopilotUsed, bool useMods, MessageReply<bool> callback);

void SendTerritoryPicks(const LocalGamePtr& gameOpt, const Auth& auth, GameIDType gameID,
                        const std::vector<TerritoryIDType>& picks, bool autopilotUsed, bool useMods,
                        MessageReply<bool> callback);

void GetTerritoryPicks(const LocalGamePtr& gameOpt, const Auth& auth, GameIDType gameID, PlayerIDType targetPlayerID,
                       MessageReply<std::optional<std::vector<TerritoryIDType>>> callback);

void GetTurnsAuthenticated(const LocalGamePtr& gameOpt, const Auth& auth, GameIDType gameID,
                           const std::vector<int>& turnNumbers,
                           MessageReply<std::optional<std::vector<std::optional<GameTurn>>>> callback);

void GetGameStandingsAuthenticated(const LocalGamePtr& gameOpt, const Auth& auth, GameIDType gameID,
                                   const std::vector<int>& turnNumbers,
                                   MessageReply<std::optional<std::vector<std::optional<GameStanding>>>> callback);

}  // namespace SPEMessage

/// What a local game answers in place of the server.
namespace Intercept {

/// The game as its human may see it, for opening it as well as for refreshing it.
GameDetailsAndChat GameRefresh(const ServerGameSP& game, bool getPlayerReferences = true);
/// The game's settings, with the signed-in player as the one who started it.
std::shared_ptr<const GameSettings> SPEGameSettings(const ServerGameSP& game);

}  // namespace Intercept
}  // namespace quorvel
