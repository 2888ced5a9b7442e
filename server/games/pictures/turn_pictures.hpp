#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/ids.hpp"

namespace quorvel {
struct GameStanding;
class GameZk;
}  // namespace quorvel

namespace quorvel::server {

class HostedGame;
class ServerCore;
class Transaction;

/// The pictures of a game's board that the lists of games show beside it: its map with every territory in the colour
/// of the player who holds it. A list asks for the picture of the turn its player last saw (`GameZk::TurnThumbnail`),
/// and only where that gives nothing away: while the territories are picked, in a game without fog, and once the game
/// is over. The pictures are drawn after the commit that played the turn, outside the store's writer, from the
/// territory picture that the map maker packs beside a built-in map, or that the server paints for a map that a
/// player uploads; a map without one keeps its usual picture.
namespace TurnPictures {

/// One picture that the game's lists may ask for now.
struct Wanted {
    /// Below the server's dynamic files.
    std::string Path;
    /// After so many turns, as `ServerGame::GetGameStanding` numbers them: -1 while the territories are picked.
    int Turn = 0;
};

/// What the lists may ask for of the game as it stands: the latest turn and the one before, for a player who has
/// not yet watched the latest; the final board once it is over.
std::vector<Wanted> WantedNow(const HostedGame& game);

/// Each territory's colour, 0xRRGGBB, in a standing: its holder's, or none for one that nobody holds. A territory
/// still to be picked is a quiet green, as the picking shows it.
Dictionary<TerritoryIDType, std::uint32_t> FillsOf(const GameZk& game, const GameStanding& standing);

/// Marks the game's pictures to be drawn once the commit that saves it is in: when its territories are being
/// picked, when it has just begun or played a turn, and when it is over.
void QueueIfNeeded(Transaction& db, const HostedGame& game, bool turnPlayed);

/// Draws the pictures of the games marked, a few at a time, and forgets the marks. A failure is logged and the game
/// keeps its usual picture.
void DrawDue(ServerCore& core);

/// Runs `DrawDue` every few seconds, and serves a picture of a game that is still played only to its players, as the
/// game's details are; the final board is anyone's, and is drawn when it is first asked for where it is not there,
/// as for a game that ended before the server drew pictures.
void Start(ServerCore& core);

}  // namespace TurnPictures
}  // namespace quorvel::server
