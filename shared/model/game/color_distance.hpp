#pragma once

#include <span>

#include "shared/model/game/game_color.hpp"

namespace quorvel {

/// How different two colours look to a player, as the CIEDE2000 difference with lightness counting half, as it does
/// for colours seen side by side on a map: under about 2 they look alike, dark and light blue are about 31 apart,
/// blue and red about 60.
double ColorDifference(const GameColor& a, const GameColor& b);

/// Two players' colours this close or closer are told apart only with care, such as two greens, or red and orange red.
/// The palette holds five or six colours this far apart from one another.
inline constexpr double kColorsLookAlike = 25;

/// The smallest difference from the colour to any of the others; infinity without others.
double NearestDifference(const GameColor& color, std::span<const GameColor> others);

}  // namespace quorvel
