#pragma once

#include <optional>
#include <string>
#include <vector>

#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/messages/message_type.hpp"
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
    CreateGameAsync{MessageType::CreateGame};

/// `expectedCost` is the price in coins that the player was shown.
inline constexpr Request<std::optional<CreateGameReturn>(Auth, int numPlayers, int expectedCost,
                                                         int atStartDivideIntoTeamsOf, GameStartSettings)>
    CreateMegaGameAsync{MessageType::CreateMegaGame};

/// Replaces the whole list of invitations.
inline constexpr Request<void(Auth, GameIDType, std::vector<PlayerInvite> playersInvited, bool useMods)>
    ChangePlayersFromLobbyAsync{MessageType::ChangePlayersFromLobby, Routing::ByGame};

inline constexpr Request<void(Auth, GameIDType)> DeleteGameFromLobbyAsync{MessageType::DeleteGameFromLobby,
                                                                          Routing::ByGame};

/// The colour is absent when the player's is already locked in. The result tells whether joining ended a vacation.
inline constexpr Request<bool(Auth, GameIDType, std::optional<GameColor>, bool useMods)> AcceptGameAsync{
    MessageType::AcceptGame, Routing::ByGame};

inline constexpr Request<std::optional<AcceptOpenSeatReturn>(Auth, GameIDType, std::optional<GameColor>, TeamIDType,
                                                             std::optional<SlotType>, bool useMods)>
    AcceptOpenSeatAsync{MessageType::AcceptOpenSeat, Routing::ByGame};

/// Declines or leaves. The result tells whether the player's chat messages were removed.
inline constexpr Request<bool(Auth, GameIDType, bool useMods)> DeclineGameAsync{MessageType::DeclineGame,
                                                                                Routing::ByGame};

inline constexpr Request<void(Auth, PlayerIDType playerToForceJoin, GameIDType)> ForceJoinAsync{MessageType::ForceJoin,
                                                                                                Routing::ByGame};

/// False means that the server has opened seats to even out the teams, and will start the game when they fill.
inline constexpr Request<bool(Auth, GameIDType, bool useMods)> StartGameAsync{MessageType::StartGame, Routing::ByGame};

/// The game that is open right now for a series that the server makes by itself.
inline constexpr Request<GameIDType(Auth, std::string autoGameID)> GetOpenAutoGameAsync{MessageType::GetOpenAutoGame};

inline constexpr Request<std::optional<GameInviteCode>(Auth)> CreateGameInviteCodeAsync{
    MessageType::CreateGameInviteCode};

inline constexpr Request<std::optional<GameInviteCode>(Auth, std::string code)> GetGameByInviteCodeAsync{
    MessageType::GetGameByInviteCode};

}  // namespace quorvel::Message
