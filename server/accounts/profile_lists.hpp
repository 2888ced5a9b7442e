#pragma once

#include "server/store/store.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/protocol/games/game_lists.hpp"
#include "shared/protocol/players/player.hpp"
#include "shared/protocol/players/profile.hpp"

// What a profile lists of its player's play: the games and tournaments that they marked as favourites, the games
// they are in now, the levels they made and their single-player progress.

namespace quorvel::server {

struct Call;

/// A player marks this many games, and as many tournaments, at most.
inline constexpr int kMostFavourites = 10;

/// The player's games, which they may choose favourites among, and the favourites.
GetFavoriteGamesReturn FavouriteGameChoices(Transaction& db, PlayerIDType player);
/// Throws `ServerGameKeyNotFound` for a game that the player did not play, `TooManyFavoriteGames` past the limit.
void SetFavouriteGame(Transaction& db, PlayerIDType player, GameIDType game, bool set);

/// The tournaments that the player joined, with the place that they finished in, and the favourites.
GetFavoriteTournamentsReturn FavouriteTournamentChoices(Call& call, Transaction& db, PlayerIDType player);
/// Throws `TournamentKeyNotFound` for a tournament that the player did not join, `TooManyFavoriteTournaments` past
/// the limit.
void SetFavouriteTournament(Transaction& db, PlayerIDType player, int tournament, bool set);

/// The games that both players have a seat in, newest first.
std::vector<CommonGame> CommonGamesOf(Transaction& db, PlayerIDType reader, PlayerIDType other);

/// Fills the profile's favourites, games in progress, levels made and, when its player shows it, their
/// single-player progress. Tells whether it shows a coin-leaderboard season, whose standing moves with every
/// player's coins and with the clock.
bool AddProfileLists(Call& call, Transaction& db, const Player& player, FullProfileData& profile);
/// Sends the reads of `AddProfileLists` that wait for none of each other's rows ahead (`Transaction::Ahead`).
void ReadProfileListsAhead(Transaction& db, PlayerIDType player);

}  // namespace quorvel::server
