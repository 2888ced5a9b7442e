#pragma once

#include <optional>
#include <vector>

#include "server/accounts/accounts.hpp"
#include "server/games/store/game_store.hpp"
#include "server/net/call.hpp"
#include "shared/foundation/core/containers.hpp"

// What every request about one game begins with: the game, loaded for the caller, and the caller's rights in it.

namespace quorvel::server {

/// The profile that a seat shows of an account.
GamePlayerPlayer ProfileOf(const Account& account);

/// Sends "GameUpdated" to those who hear the game, once the request's changes are committed.
void TellGameChanged(Call& call, GameIDType game, bool chat, bool nonChat);
/// The same, from outside a request, once the changes are committed.
void PushGameChanged(ServerCore& core, GameIDType game, bool chat, bool nonChat);

/// The players whom a game has invited. Those of them who were not invited before a change hear "GameUpdated" on
/// their own channel once it is committed, since they have not opened the game, so that their list of games shows it.
HashSet<PlayerIDType> InvitedPlayers(const HostedGame& game);
void TellNewlyInvited(Call& call, const HostedGame& game, const HashSet<PlayerIDType>& invitedBefore);

/// The people who play a game. Once a change that began a turn or ended the game is committed, each of them hears
/// "GameUpdated" on their own channel too, so that a list of games shown away from the game marks anew whom it waits
/// for.
std::vector<PlayerIDType> PeopleIn(const HostedGame& game);
void PushToTheirLists(ServerCore& core, GameIDType game, const std::vector<PlayerIDType>& people);

/// The channel of a game's pushes.
std::string GameChannel(GameIDType game);
/// The channel of news of a player's list of games, such as an invitation.
std::string MyGamesChannel(PlayerIDType player);
/// Only the players of a game hear it, and only a player hears of their own games.
void AllowGameChannels(ServerCore& core);

/// Throws `ServerException(NotInGame)` for a caller who has no seat.
GamePlayer& CallersSeat(HostedGame& game, PlayerIDType caller);

/// Taking a seat or acting in a game ends the caller's vacation. Whether one was ended, which the reply tells.
bool EndVacation(Caller& who);

}  // namespace quorvel::server
