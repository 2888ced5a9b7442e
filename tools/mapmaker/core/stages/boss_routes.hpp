#pragma once

#include <cstdint>
#include <vector>

#include "tools/mapmaker/core/draft.hpp"

namespace quorvel::mapmaker {

/// Gives the routes' ids to unnumbered territories so that each step of each route follows a connection.
/// Ids that are already on the map stay where they are.
void LayBossRoutes(Draft& draft, const std::vector<std::vector<int>>& routes, uint64_t seed);

}  // namespace quorvel::mapmaker
