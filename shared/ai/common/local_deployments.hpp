#pragma once

#include "shared/ai/bot.hpp"
#include "shared/model/orders/game_order.hpp"

namespace quorvel {

/// Under local deployments the armies of a bonus may only be placed inside it. A bot that plans with its whole income
/// as if it could go anywhere gets its deployments fitted here: what its income cannot pay for where it was put is
/// taken off, and goes instead to the bonuses whose armies are still unplaced, onto the territory of each that the bot
/// deploys on most, or else one on its border. Orders that already fit, and every order of an income that binds
/// nothing to a bonus, stay exactly as they are.
void KeepDeploymentsLocal(const BotView& view, OrderList& orders);

}  // namespace quorvel
