#pragma once

#include <cstdint>

#include "tests/support/idle/level_builder.hpp"

namespace quorvel::test {

/// A level on a grid map of the given size with every kind of asset, recipes, caches and techs, made the same way
/// for the same size: costs grow with the distance from territory 1, where the player starts with an army camp.
/// The automatic player wins it.
BuiltIdleLevel SampleLevel(int territories);

}  // namespace quorvel::test
