#pragma once

#include "shared/ai/production/orders_manager.hpp"

// The stages of a turn that keep no state of their own.
namespace quorvel::Prod {

/// Plays the five kinds of card that the bot understands, and discards down to the limit.
void PlayCards(const BotState& bot, OrdersManager& orders);

/// Keeps commanders out of harm's way and sends bosses on their rounds. A level steers them with the directives
/// "CommanderRunTo 12" and "BossRoute Name=A Chance=50 Weight=100 3 4 5".
void MoveSpecialUnits(const BotState& bot, OrdersManager& orders);

/// Takes over teammates' shares of bonuses that pay nobody while they are split.
void ResolveTeamBonuses(const BotState& bot, OrdersManager& orders);

/// Puts about half of the gold into cities far from the front.
void BuildCities(const BotState& bot, OrdersManager& orders);

}  // namespace quorvel::Prod
