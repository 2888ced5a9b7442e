#pragma once

#include "shared/foundation/core/ids.hpp"

/// Remembers how far the player has watched each game, so that opening one replays only what is new.
namespace quorvel::TurnWatchManager {

bool HasViewedTurn(GameIDType gameID, int turnNumber);
void RecordTurnViewed(GameIDType gameID, int numberOfTurns);

}  // namespace quorvel::TurnWatchManager
