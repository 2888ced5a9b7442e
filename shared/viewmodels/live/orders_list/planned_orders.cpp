/*
 * Helpers that turn plans into orders and show their effect before they are played. Picks are
 * converted to orders and back, and a teammate's plans are reduced to one order list. Other
 * helpers read the card or the armies that an order uses up. Placements go through one function
 * for both directions, so that removing an order undoes what adding it did.
 */
#include "shared/viewmodels/live/orders_list/planned_orders.hpp"

#include "shared/foundation/collections/sequences.hpp"
#include "shared/model/orders/attack_transfer.hpp"
#include "shared/model/orders/card_plays.hpp"
#include "shared/model/orders/hand_orders.hpp"
#include "shared/model/orders/placement_orders.hpp"
#include "shared/model/orders/teammate_orders.hpp"
#include "shared/model/standing/game_standing.hpp"

namespace quorvel {
namespace {

// Handles deployments and city purchases, and leaves the standing untouched for other orders.
// Adding and removing must stay mirror images, or a deleted order would leave traces in the
// standing.
void ChangePlacement(GameStanding& standing, const GameOrder& order, bool add) {
    if (const auto* deploy = order.TryAs<GameOrderDeploy>()) {
        Armies& armies = standing.Territories.at(deploy->DeployOn).NumArmies;
        armies = add ? armies.Add(Armies(deploy->NumArmies)) : armies.Subtract(Armies(deploy->NumArmies));
    } else if (const auto* purchase = order.TryAs<GameOrderPurchase>()) {
        for (const auto& [territoryID, count] : purchase->BuildCities) {
            // Removal passes the negated count: a purchase of 2 cities adds 2 and later adds -2.
            standing.Territories.at(territoryID).AddOrRemoveStructures(StructureType::City, add ? count : -count);
        }
    }
}

}  // namespace

OrderList BuildPicks(PlayerIDType playerID, std::span<const TerritoryIDType> territories) {
    OrderList picks;
    for (const TerritoryIDType territoryID : territories) {
        // The count is taken before the new pick goes in, so territories 7 and 3 are numbered 0
        // and 1.
        picks.push_back(std::make_shared<GameOrderPick>(playerID, territoryID, SharedUtility::Count(picks)));
    }
    return picks;
}

std::vector<TerritoryIDType> PickedTerritories(const OrderList& picks) {
    return SharedUtility::Select(picks, [](const OrderPtr& pick) { return pick->As<GameOrderPick>().TerritoryID; });
}

OrderList OrdersOf(PlayerIDType teammate, const TeammateOrders& plans) {
    // Picks that are present but empty still win over Orders and give an empty list.
    return plans.Picks ? BuildPicks(teammate, *plans.Picks) : plans.Orders.value_or(OrderList());
}

std::optional<CardInstanceIDType> GetCardInstanceID(const GameOrder& order) {
    if (const auto* play = order.TryAs<GameOrderPlayCard>()) {
        return play->CardInstanceID;
    }
    if (const auto* discard = order.TryAs<GameOrderDiscard>()) {
        return discard->CardInstanceID;
    }
    return std::nullopt;
}

Armies ArmiesSentFrom(TerritoryIDType territoryID, const GameOrder& order) {
    if (const auto* move = order.TryAs<GameOrderAttackTransfer>(); move && move->From == territoryID) {
        // A percentage gives empty armies, because the number is a share and not a count that
        // could be subtracted.
        return move->ByPercent ? Armies() : move->NumArmies;
    }
    const auto* airlift = order.TryAs<GameOrderPlayCardAirlift>();
    // An order that takes nothing from this territory, including a move from elsewhere, ends here
    // with empty armies, so callers can add up results without testing the kind.
    return airlift && airlift->FromTerritoryID == territoryID ? airlift->Armies() : Armies();
}

void AddPlacement(GameStanding& standing, const GameOrder& order) {
    ChangePlacement(standing, order, true);
}

void RemovePlacement(GameStanding& standing, const GameOrder& order) {
    ChangePlacement(standing, order, false);
}

}  // namespace quorvel
