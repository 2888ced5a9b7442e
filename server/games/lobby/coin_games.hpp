#pragma once

#include "shared/foundation/core/ids.hpp"

// What a game with an entry fee or extra coins costs, and what it gives back.

namespace quorvel::server {

class Coins;
class HostedGame;

/// Checks the coins of a new game and takes what the creator pays: the cost of making it, the extra coins that they
/// add to the pot and their own entry fee. The prize that the pot makes goes to the winner at the end. Throws
/// `ServerException` with the rule that the game breaks, or `InsufficientCoins`.
void PayForCoinGame(Coins& coins, HostedGame& game);
/// A player who takes a seat pays the entry fee; one who leaves before the game starts has it back.
void PayEntryFee(Coins& coins, const HostedGame& game, PlayerIDType player);
void RefundEntryFee(Coins& coins, const HostedGame& game, PlayerIDType player);
/// A game deleted before it starts gives every coin paid for it back.
void RefundCoinGame(Coins& coins, const HostedGame& game);

}  // namespace quorvel::server
