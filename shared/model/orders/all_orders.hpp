/*
 * Turns an order's run-time kind into its static class, so that callers can write code per class
 * without casts of their own. VisitOrderKind needs only a kind and hands over a type tag;
 * VisitOrder takes the kind from an order, goes through the same switch, and casts the order
 * before calling a handler. Both rely on a kind naming the order's real class, because the cast is
 * not checked at run time.
 */
#pragma once

#include <concepts>
#include <type_traits>

#include "shared/model/orders/attack_transfer.hpp"
#include "shared/model/orders/card_plays.hpp"
#include "shared/model/orders/game_order_event.hpp"
#include "shared/model/orders/hand_orders.hpp"
#include "shared/model/orders/placement_orders.hpp"
#include "shared/model/orders/special_orders.hpp"

namespace quorvel {

/// Calls `visit(std::type_identity<T>())`, where T is the class of the kind's orders.
template <class Visit>
decltype(auto) VisitOrderKind(OrderKind kind, Visit&& visit) {
    using std::type_identity;
    // The return type is deduced, so `visit` must return exactly the same type for every class
    // here. A new kind needs its own case, or it ends at the failure below.
    switch (kind) {
        case OrderKind::Pick: return visit(type_identity<GameOrderPick>());
        case OrderKind::AttackTransfer: return visit(type_identity<GameOrderAttackTransfer>());
        case OrderKind::Deploy: return visit(type_identity<GameOrderDeploy>());
        case OrderKind::StateTransition: return visit(type_identity<GameOrderStateTransition>());
        case OrderKind::ReceiveCard: return visit(type_identity<GameOrderReceiveCard>());
        case OrderKind::PlayCardReinforcement: return visit(type_identity<GameOrderPlayCardReinforcement>());
        case OrderKind::PlayCardSpy: return visit(type_identity<GameOrderPlayCardSpy>());
        case OrderKind::ActiveCardWoreOff: return visit(type_identity<ActiveCardWoreOff>());
        case OrderKind::PlayCardAbandon: return visit(type_identity<GameOrderPlayCardAbandon>());
        case OrderKind::Discard: return visit(type_identity<GameOrderDiscard>());
        case OrderKind::PlayCardOrderPriority: return visit(type_identity<GameOrderPlayCardOrderPriority>());
        case OrderKind::PlayCardOrderDelay: return visit(type_identity<GameOrderPlayCardOrderDelay>());
        case OrderKind::PlayCardAirlift: return visit(type_identity<GameOrderPlayCardAirlift>());
        case OrderKind::PlayCardGift: return visit(type_identity<GameOrderPlayCardGift>());
        case OrderKind::PlayCardDiplomacy: return visit(type_identity<GameOrderPlayCardDiplomacy>());
        case OrderKind::PlayCardSanctions: return visit(type_identity<GameOrderPlayCardSanctions>());
        case OrderKind::PlayCardReconnaissance: return visit(type_identity<GameOrderPlayCardReconnaissance>());
        case OrderKind::PlayCardSurveillance: return visit(type_identity<GameOrderPlayCardSurveillance>());
        case OrderKind::PlayCardBlockade: return visit(type_identity<GameOrderPlayCardBlockade>());
        case OrderKind::PlayCardFogged: return visit(type_identity<GameOrderPlayCardFogged>());
        case OrderKind::PlayCardBomb: return visit(type_identity<GameOrderPlayCardBomb>());
        case OrderKind::BossEvent: return visit(type_identity<GameOrderBossEvent>());
        case OrderKind::Event: return visit(type_identity<GameOrderEvent>());
        case OrderKind::Custom: return visit(type_identity<GameOrderCustom>());
        case OrderKind::Purchase: return visit(type_identity<GameOrderPurchase>());
    }
    Assert::Fail("No order is of kind {}", static_cast<int>(kind));
}

namespace detail {

// Inheriting from the handlers and pulling in their call operators puts them in one overload set.
// Without the using line, a call would be ambiguous between the bases.
template <class... Handlers>
struct OrderHandlers : Handlers... {
    using Handlers::operator()...;
};

}  // namespace detail

/// Calls the handler that fits the order's class best; one for `GameOrderPlayCard` or `GameOrder` takes the rest:
///
///     VisitOrder(order, [](const GameOrderDeploy& deploy) { return deploy.NumArmies; },
///                       [](const GameOrder&) { return 0; });
template <class Order, class... Handlers>
requires std::same_as<std::remove_const_t<Order>, GameOrder>
decltype(auto) VisitOrder(Order& order, Handlers... handlers) {
    detail::OrderHandlers<Handlers...> handler{std::move(handlers)...};
    // `decltype(auto)` lets a handler's reference come back as a reference instead of a copy. The
    // lambda is compiled for every kind, so an order class that no handler accepts is a compile
    // error, not a run-time surprise.
    return VisitOrderKind(order.Kind(), [&]<class T>(std::type_identity<T>) -> decltype(auto) {
        // The cast keeps the constness of the order passed in. Overload resolution then sees the
        // exact class: a deploy order prefers a `const GameOrderDeploy&` handler to a `const
        // GameOrder&` one, whatever order they are listed in.
        return handler(static_cast<std::conditional_t<std::is_const_v<Order>, const T, T>&>(order));
    });
}

}  // namespace quorvel
