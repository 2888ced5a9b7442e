#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorvel {

class GameTemplate;

/// The coins that the creator of a multi-player game puts on it: to whom they are offered, the sliders' reach, the
/// status that sums up the terms, and the check of the boxes before the game is created.
namespace CreateCoins {

/// A player with more than 2 coins may put coins on a multi-player game.
bool Offered(int availableCoins);
/// A mega game costs coins: it is offered from 300.
bool MegaGamesOffered(int availableCoins);
/// The entry fee's slider reaches the player's coins, within the fee's limits.
int EntryFeeSliderMax(int availableCoins);
/// The extra coins' slider reaches the player's coins, within the limit, and at least 100.
int ExtraCoinsSliderMax(int availableCoins);
/// The fee put in the box the first time that a game stops being free: 50, or all of a poorer player's coins.
int FirstEntryFee(std::optional<int> availableCoins);

/// "Creation cost", "Entry fee" and "Prize", a line each, with a note when only two may play. Empty for a free game
/// without extra coins that is no mega game.
std::string StatusText(int entryFee, int extraCoins, std::optional<int> megaGamePlayers);

/// Checks the boxes as typed and writes them into the settings in order: the fee (nothing is read of a free game's),
/// then the extra coins. Gives the message of the first refusal; what was accepted before it stays written.
std::optional<std::string> Commit(GameTemplate& settings, bool free, std::string_view entryFee,
                                  std::string_view extraCoins);

}  // namespace CreateCoins

}  // namespace quorvel
