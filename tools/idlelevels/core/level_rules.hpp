#pragma once

#include <string>
#include <vector>

#include "shared/idle/levels/kelv_level.hpp"
#include "shared/model/map/map_details.hpp"

namespace quorvel::idlelevels {

/// What makes a level assert, stall or fail to save, one line for each fault; empty for a sound level.
///
/// Every territory and bonus of the map has a cost or reward entry and every territory can be reached; the start holds
/// an army camp and no recipe; asset ids, arena ids and the products of recipes are unique, and every arena pays;
/// hospitals and mortars stand on territories, and a mortar's reward holds nothing else; techs follow the tech tree's
/// templates, each parent of a lower id; every cost can be produced; prices and ticks are above 0.
std::vector<std::string> BrokenRules(const KelvLevel& level, const MapDetails& map);

}  // namespace quorvel::idlelevels
