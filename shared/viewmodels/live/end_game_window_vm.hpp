#pragma once

#include <optional>
#include <string>

#include "shared/foundation/core/ids.hpp"

namespace quorvel {

class GameZk;
class GamePlayer;
class ITurnSource;

/// What the window at the end of a game says: how it ended for the viewer, in how many turns, and what the viewer
/// did over the game.
namespace EndGameWindowVM {

/// From the viewer's history: taken before each order is applied.
struct HistoryStats {
    int HighestIncome = 0;
    int ArmiesProduced = 0;
    int ArmiesLost = 0;
    int ArmiesKilled = 0;

    /// Replays the turns, which must all be in the source, from the standing at the start of the game.
    static HistoryStats Compute(const GameZk& game, ITurnSource& turns, PlayerIDType us, int minimumArmyBonus);
};

/// "Victory!", "Defeat" or "Ended by vote".
std::string HeaderText(const GamePlayer& us);
/// Never below 0.
int NumTurns(const GameZk& game);
/// "Congratulations! You won in 12 turns because your opponent surrendered."
std::string WonText(const GameZk& game, PlayerIDType us);
/// How the game ended for a viewer who did not win; the empty text where there is nothing to say.
std::string LossText(const GamePlayer& us, bool singlePlayer);
std::string SubText(const GameZk& game, const GamePlayer& us, bool singlePlayer);

}  // namespace EndGameWindowVM

}  // namespace quorvel
