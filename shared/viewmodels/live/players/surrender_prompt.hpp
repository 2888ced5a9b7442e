#pragma once

#include <deque>
#include <functional>
#include <string>

#include "shared/foundation/core/ids.hpp"

namespace quorvel {

class GameZk;
class LiveVM;

/// Asks the player, once for each opponent in a game, whether to accept the surrenders that wait for them.
namespace SurrenderPrompt {

/// The key of the mark that the signed-in player has been asked about that player's surrender in that game.
std::string MarkKey(GameIDType gameID, PlayerIDType surrenderingPlayerID);
/// "Ann has surrendered.  Do you want to accept their surrender?"
std::string Question(const GameZk& game, const std::vector<PlayerIDType>& players);

/// Asks about the surrenders that wait for the signed-in player and have not been asked about yet.
void Go(LiveVM& root);
/// Accepts the surrenders one after another, passing over those that can no longer be accepted. `release` stops
/// what covers the screen meanwhile: it runs on every way out, also when the game is closed or an error is thrown.
void AcceptSurrenders(LiveVM& root, std::deque<PlayerIDType> players, std::function<void()> done,
                      std::function<void()> release);

}  // namespace SurrenderPrompt
}  // namespace quorvel
