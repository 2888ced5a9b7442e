/*
 * Keeps lists of orders in phase order, copies them, and decides whether an order from a fogged
 * view can be a given order of the complete turn. That last question is first settled by kind and
 * player, then by the CouldBe overload that fits the kind. Each overload compares what the view
 * shows and lets hidden values match anything. The first argument is the complete order
 * throughout; swapping the two changes the answer, because only the second may have gaps.
 */
#include "shared/model/orders/order_lists.hpp"

#include <algorithm>

#include "shared/foundation/collections/equality.hpp"
#include "shared/foundation/collections/sequences.hpp"
#include "shared/model/orders/all_orders.hpp"

namespace quorvel::ZkUtility {
namespace {

// Each overload compares the order of the complete turn, first, with what a player has seen of it.

bool CouldBe(const Armies& actual, const Armies& seen) {
    // Fogged armies match any number. Otherwise 7 matches only 7, and only the count is compared.
    return seen.Fogged() || actual.NumArmies() == seen.NumArmies();
}

// A luck that was not seen rules nothing out. One that was seen must be exactly equal, so it does
// not match an actual luck that is absent.
bool CouldBe(std::optional<float> actualLuck, std::optional<float> seenLuck) {
    return !seenLuck || actualLuck == seenLuck;
}

// Whether it was an attack and whether it succeeded have no hidden state here, so both must agree.
bool CouldBe(const GameOrderAttackTransferResult& actual, const GameOrderAttackTransferResult& seen) {
    return CouldBe(actual.ActualArmies, seen.ActualArmies) &&
           CouldBe(actual.AttackingArmiesKilled, seen.AttackingArmiesKilled) &&
           CouldBe(actual.DefendingArmiesKilled, seen.DefendingArmiesKilled) && actual.IsAttack == seen.IsAttack &&
           CouldBe(actual.OffenseLuck, seen.OffenseLuck) && CouldBe(actual.DefenseLuck, seen.DefenseLuck) &&
           actual.IsSuccessful == seen.IsSuccessful;
}

bool CouldBe(const GameOrderAttackTransfer& actual, const GameOrderAttackTransfer& seen) {
    // Only moves that have been played can be compared, since both results are dereferenced below.
    Assert::Fatal(actual.Result() && seen.Result(), "order.Result is null");
    return actual.IsFromTo(seen.From, seen.To) && actual.ByPercent == seen.ByPercent &&
           CouldBe(actual.NumArmies, seen.NumArmies) && CouldBe(*actual.Result(), *seen.Result());
}

bool CouldBe(const GameOrderStateTransition& actual, const GameOrderStateTransition& seen) {
    return actual.NewState == seen.NewState;
}

bool CouldBe(const GameOrderDeploy& actual, const GameOrderDeploy& seen) {
    return actual.DeployOn == seen.DeployOn && actual.NumArmies == seen.NumArmies;
}

bool CouldBe(const GameOrderReceiveCard& actual, const GameOrderReceiveCard& seen) {
    return SharedUtility::SameContents(actual.CardIDs, seen.CardIDs);
}

bool CouldBe(const GameOrderDiscard& actual, const GameOrderDiscard& seen) {
    return actual.CardInstanceID == seen.CardInstanceID;
}

// Takes every card play without an overload of its own. The card instance identifies the play, so
// the targets are not compared. The caller has already matched the kinds.
bool CouldBe(const GameOrderPlayCard& actual, const GameOrderPlayCard& seen) {
    return actual.CardInstanceID == seen.CardInstanceID;
}

bool CouldBe(const ActiveCardWoreOff& actual, const ActiveCardWoreOff& seen) {
    return CouldBe(*actual.Card, *seen.Card);
}

bool CouldBe(const GameOrderEvent& actual, const GameOrderEvent& seen) {
    // The territory modifications may come in a different sequence, but each must have its
    // counterpart.
    return actual.Message == seen.Message && SharedUtility::SameContents(actual.VisibleToOpt, seen.VisibleToOpt) &&
           std::ranges::is_permutation(actual.TerritoryModifications, seen.TerritoryModifications);
}

// The view may show fewer cities than were bought, but none that differ. With 2 cities on A and 1
// on B, seeing only 2 on A matches, while 3 on A does not. An empty view matches any purchase.
bool CouldBe(const GameOrderPurchase& actual, const GameOrderPurchase& seen) {
    return std::all_of(seen.BuildCities.begin(), seen.BuildCities.end(), [&](const auto& entry) {
        return actual.BuildCities.contains(entry.first) && actual.BuildCities.at(entry.first) == entry.second;
    });
}

bool CouldBe(const GameOrderBossEvent& actual, const GameOrderBossEvent& seen) {
    return actual.BossIndex == seen.BossIndex && actual.SpecialUnitID == seen.SpecialUnitID &&
           std::ranges::is_permutation(actual.ModifyTerritories, seen.ModifyTerritories);
}

bool CouldBe(const GameOrderCustom& actual, const GameOrderCustom& seen) {
    return actual.Message == seen.Message && actual.Payload == seen.Payload;
}

// A fogged play tells only which card was spent, so a play and a discard of that card both
// qualify.
bool SpendsCard(const GameOrder& order, CardInstanceIDType cardInstanceID) {
    const auto* play = order.TryAs<GameOrderPlayCard>();
    const auto* discard = order.TryAs<GameOrderDiscard>();
    return (play && play->CardInstanceID == cardInstanceID) || (discard && discard->CardInstanceID == cardInstanceID);
}

}  // namespace

void AddOrder(OrderList& list, OrderPtr orderToAdd) {
    // Read before the pointer is moved into the list below.
    const std::optional<TurnPhase> phase = orderToAdd->OccursInPhase();
    // Adding phase 3 to phases 1, 3, 5 puts it before the 5, so orders of one phase keep the
    // sequence in which they were added. A listed order without a phase never compares as later
    // and is stepped over. If the new order has no phase, nothing is found and it goes to the end.
    const auto firstLater =
        std::ranges::find_if(list, [&](const OrderPtr& order) { return phase && order->OccursInPhase() > phase; });
    list.insert(firstLater, std::move(orderToAdd));
}

OrderList CloneOrders(const OrderList& orders) {
    return SharedUtility::Select(orders, &GameOrder::Clone);
}

bool OrdersCouldBeSame(const GameOrder& adminOrder, const GameOrder& gameOrder) {
    // The two named kinds win over the generic lambda because they match exactly. For a fogged
    // play, only the card decides and the player is not compared.
    return VisitOrder(
        gameOrder, [&](const GameOrderPlayCardFogged& seen) { return SpendsCard(adminOrder, seen.CardInstanceID); },
        [](const GameOrderPick&) -> bool { throw std::runtime_error("Unexpected GameOrderPick"); },
        [&]<class Order>(const Order& seen) {
            // Null when the complete order is of another kind, which makes the answer false.
            const Order* actual = adminOrder.TryAs<Order>();
            return actual && actual->PlayerID == seen.PlayerID && CouldBe(*actual, seen);
        });
}

}  // namespace quorvel::ZkUtility
