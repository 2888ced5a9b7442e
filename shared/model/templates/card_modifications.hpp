#pragma once

#include "shared/foundation/core/ids.hpp"

namespace quorvel {

class GameZk;
struct GameStanding;
struct SinglePlayerLevelCardModification;

/// Gives and takes the pieces of a level's modification in the first standing of a new game. Pieces that make whole
/// cards become such, whole cards are broken up to pay, and what cannot be taken is forgiven. Kinds of card that the
/// game lacks are skipped.
void ApplyCardModification(const SinglePlayerLevelCardModification& modification, const GameZk& game,
                           PlayerIDType playerID, GameStanding& standing);

}  // namespace quorvel
