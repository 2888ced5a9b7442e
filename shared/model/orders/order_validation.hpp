#pragma once

#include <span>

#include "shared/foundation/core/containers.hpp"
#include "shared/model/orders/game_order.hpp"

namespace quorvel {

/// What a list of orders costs in a commerce game.
struct OrdersCost {
    int CostOfDeployments = 0;
    int CostOtherThanDeployments = 0;
    /// Those of free deployments are not counted.
    int ArmiesDeploying = 0;
    /// So many of them are deployed without paying.
    int ArmiesFromReinforcementCards = 0;

    int Total() const;
};

/// The rules that a turn which is still being built need not keep yet.
struct OrderValidationOptions {
    /// Checks each order by itself, but neither income, gold nor the number of cards kept.
    bool AllowInProgressOrders = false;
    bool AllowUnderDeployment = false;
};

namespace GameValidateOrders {

/// Throws a `ServerException` for the first rule that the player's orders break. The game must be linked to its
/// settings and map. The play of a card that has been used already is switched to an equivalent card, if there is one.
void ValidateOrders(const GameZk& game, const GameStanding& latestStanding,
                    const Dictionary<PlayerIDType, OrderList>& teammatesOrders, PlayerIDType playerID,
                    std::span<const OrderPtr> orders, OrderValidationOptions options = {});

/// Throws a `ScriptError` for an order that a mod made which breaks a rule of every order, whoever gives it: an
/// unknown kind or phase, a number below zero, or a territory, bonus or player outside the game.
void ValidateModOrder(const GameZk& game, const GameOrder& order);

OrdersCost CostOfOrders(std::span<const OrderPtr> orders, const GameStanding& latestStanding,
                        const GameSettings& settings);

}  // namespace GameValidateOrders
}  // namespace quorvel
