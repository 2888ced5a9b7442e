#pragma once

#include <string_view>

namespace quorvel {

class ServerGameSP;

/// How every refusal of a damaged save begins: what it says is in the player's words.
inline constexpr std::string_view kSaveRefusal = "This saved game ";

/// A game read from a save is checked against itself and its map before anyone plays it: every record must name
/// players, territories and turns that the game has, and then every player's view of every turn is made, and a few
/// turns are played by bots on a copy, with the game's mods, as play would. Whatever fails is damage, and throws a
/// `FormatError` that begins "This saved game is damaged" and says what is damaged in the player's words; a mod that
/// fails is the mod's fault, not the save's.
void CheckSavedGame(const ServerGameSP& game);

}  // namespace quorvel
