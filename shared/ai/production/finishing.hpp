#pragma once

#include "shared/ai/production/defend_attack.hpp"
#include "shared/ai/production/expand.hpp"

// The last stages of a turn, which leave no army idle.
namespace quorvel::Prod {

/// Places what is left of the income behind a planned attack, or else on a border that needs holding, or else anywhere.
void DeployRemaining(const BotState& bot, OrdersManager& orders, const std::vector<PossibleAttack>& weightedMoves,
                     const Expand& expand);

/// Sends the armies of inland territories a step towards the nearest border.
void MoveLandlockedUp(const BotState& bot, OrdersManager& orders);

/// Adds the armies that would stay behind to one of the moves that leave their territory.
void UtilizeSpareArmies(const BotState& bot, OrdersManager& orders);

}  // namespace quorvel::Prod
