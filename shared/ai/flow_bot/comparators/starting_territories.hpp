#pragma once

#include "shared/ai/flow_bot/map/bot_map.hpp"

namespace quorvel::Malvik {

/// Every territory that the seat may pick, best first: by the bonuses that could be completed within three steps of it.
TerritoryList RankStartingTerritories(const Seat& seat, const BotMap& map);

}  // namespace quorvel::Malvik
