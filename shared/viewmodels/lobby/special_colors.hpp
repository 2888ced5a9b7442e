#pragma once

#include <optional>
#include <vector>

#include "shared/model/game/game_color.hpp"
#include "shared/protocol/players/player_flags.hpp"

namespace quorvel {

struct Player;

/// The few colours of the reserve that a player must unlock, each by a flag of its own.
namespace SpecialColors {

/// The flag that unlocks the colour, or nothing for an ordinary colour.
std::optional<PlayerFlags> UnlockingFlag(GameColor color);

/// Those that the player has unlocked, temporary unlocks included, in the palette's order. None when signed out.
std::vector<GameColor> UnlockedBy(const Player* playerOpt);

}  // namespace SpecialColors
}  // namespace quorvel
