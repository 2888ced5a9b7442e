#pragma once

namespace quorvel {

class ServerGameSP;

/// A game read from a save is checked against itself and its map before anyone plays it: every record must name
/// players, territories and turns that the game has, and then every player's view of every turn is made, and one
/// turn is played by bots on a copy, as play would, when the game has no mods. Whatever fails is damage, and throws a
/// `FormatError` that begins "This saved game is damaged".
void CheckSavedGame(const ServerGameSP& game);

}  // namespace quorvel
