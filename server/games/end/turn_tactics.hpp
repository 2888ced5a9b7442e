#pragma once

#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/protocol/achievements/achievement_enum.hpp"

// The achievements of a turn's tactics: what a card or a kind of move won a player against what an opponent did
// in the same turn.

namespace quorvel {
struct GameTurn;
}

namespace quorvel::server {

class HostedGame;

/// What the orders of `turn`, which the game has just played from its standing before, earn their players: a
/// sanctions card on a player of ten times the income, an order delay card that let a stack take back what an
/// opponent's attack left, an order priority card that struck an opponent's stack before its first move, and a
/// transfer-only move that kept a stack out of the territory that an opponent took ahead of it.
/// `offenseKillRate` is the game's, which tells what an opponent's stack would have taken.
Dictionary<PlayerIDType, HashSet<AchievementEnum>> EarnedByTheTurnsTactics(const HostedGame& game, const GameTurn& turn,
                                                                           double offenseKillRate);

}  // namespace quorvel::server
