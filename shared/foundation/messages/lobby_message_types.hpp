#pragma once

#include "shared/foundation/messages/message_type_list.hpp"

namespace quorvel::MessageTypes {

// The messages of the lobby: making, joining and starting games. The numbers are part of the protocol; a new one takes
// a number no feature uses.

inline constexpr MessageType ForceJoin{9};
inline constexpr MessageType CreateGame{30};
inline constexpr MessageType CreateMegaGame{31};
inline constexpr MessageType ChangePlayersFromLobby{32};
inline constexpr MessageType DeleteGameFromLobby{33};
inline constexpr MessageType AcceptGame{57};
inline constexpr MessageType AcceptOpenSeat{58};
inline constexpr MessageType AcceptOpenAutoGame{59};
inline constexpr MessageType GetOpenAutoGame{60};
inline constexpr MessageType DeclineGame{61};
inline constexpr MessageType StartGame{169};
inline constexpr MessageType CreateGameInviteCode{272};
inline constexpr MessageType GetGameByInviteCode{273};

inline constexpr auto kLobbyTypes =
    ListMessageTypes<ForceJoin, CreateGame, CreateMegaGame, ChangePlayersFromLobby, DeleteGameFromLobby, AcceptGame,
                     AcceptOpenSeat, AcceptOpenAutoGame, GetOpenAutoGame, DeclineGame, StartGame, CreateGameInviteCode,
                     GetGameByInviteCode>();

}  // namespace quorvel::MessageTypes
