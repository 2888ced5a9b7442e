#pragma once

#include "shared/ai/production/bot_state.hpp"

namespace quorvel::Prod {

/// The starting territories, best first: those of our scenario, or else those that lead to the best bonuses, or one
/// cluster when there are too many to weigh.
TerritoryList MakePicks(const BotState& bot);

}  // namespace quorvel::Prod
