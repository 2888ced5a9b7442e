#pragma once

#include <optional>
#include <string>
#include <vector>

#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/messages/lobby_message_types.hpp"
#include "shared/model/game/game_color.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/model/settings/player_invite.hpp"
#include "shared/protocol/games/lobby_records.hpp"
#include "shared/protocol/messaging/auth.hpp"
#include "shared/protocol/messaging/request.hpp"

namespace quorvel::Message {

// Making, joining and starting a multiplayer game. `useMods` tells the server that one of the game's mods hooks the
// message.

inline constexpr Request<std::optional<CreateGameReturn>(Auth, std::vector<PlayerInvite> playersInvited,
                                                         int atStartDivideIntoTeamsOf, GameStartSettings)>
    CreateGameAsync{MessageTypes::CreateGame};

/// `expectedCost` is the price in coins that the player was shown.
inline constexpr Request<std::optional<CreateGameReturn>(Auth, int numPlayers, int expectedCost,
                                                         int atStartDivideIntoTeamsOf, GameStartSettings)>
    CreateMegaGameAsync{MessageTypes::CreateMegaGame};

/// Replaces the whole list of invitations.
inline constexpr Request<void(Auth, GameIDType, std::vector<PlayerInvite> playersInvited, bool useMods)>
    ChangePlayersFromLobbyAsync{MessageTypes::ChangePlayersFromLobby, Routing::ByGame};

inline constexpr Request<void(Auth, GameIDType)> DeleteGameFromLobbyAsync{MessageTypes::DeleteGameFromLobby,
                                                                          Routing::ByGame};

/// The colour is absent when the player's is already locked in. The result tells whether joining ended a vacation.
inline constexpr Request<bool(Auth, GameIDType, std::optional<GameColor>, bool useMods)> AcceptGameAsync{
    MessageTypes::AcceptGame, Routing::ByGame};

inline constexpr Request<std::optional<AcceptOpenSeatReturn>(Auth, GameIDType, std::optional<GameColor>, TeamIDType,
                                                             std::optional<SlotType>, bool useMods)>
    AcceptOpenSeatAsync{MessageTypes::AcceptOpenSeat, Routing::ByGame};

/// Declines or leaves. The result tells whether the player's chat messages were removed.
inline constexpr Request<bool(Auth, GameIDType, bool useMods)> DeclineGameAsync{MessageTypes::DeclineGame,
                                                                                Routing::ByGame};

inline constexpr Request<void(Auth, PlayerIDType playerToForceJoin, GameIDType)> ForceJoinAsync{MessageTypes::ForceJoin,
                                                                                                Routing::ByGame};

/// False means that the server has opened seats to even out the teams, and will start the game when they fill.
inline constexpr Request<bool(Auth, GameIDType, bool useMods)> StartGameAsync{MessageTypes::StartGame, Routing::ByGame};

/// The game that is open right now for a series that the server makes by itself.
inline constexpr Request<GameIDType(Auth, std::string autoGameID)> GetOpenAutoGameAsync{MessageTypes::GetOpenAutoGame};

inline constexpr Request<std::optional<GameInviteCode>(Auth)> CreateGameInviteCodeAsync{
    MessageTypes::CreateGameInviteCode};

inline constexpr Request<std::optional<GameInviteCode>(Auth, std::string code)> GetGameByInviteCodeAsync{
    MessageTypes::GetGameByInviteCode};

}  // namespace quorvel::Message
