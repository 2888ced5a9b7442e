/*
 * Holds what is common to every kind of order: a table from kind to class name and phase,
 * factories for orders and results, deep copying, comparison and the entry point for applying a
 * result. Tokens read from outside pass IsToken before they become a kind. ApplyResults first
 * checks the result and then hands over to the kind's own ApplySpecific, so those overrides can
 * rely on a result of the matching kind.
 */
#include "shared/model/orders/game_order.hpp"

#include <array>

#include "shared/model/orders/all_orders.hpp"
#include "shared/model/settings/game_settings.hpp"

namespace quorvel {
namespace {

// A row of kKinds, found by the numeric value of its kind, so rows must stay in the order of
// OrderKind: Deploy is 2 and has the third row.
struct KindRow {
    std::string_view TypeName;
    std::optional<TurnPhase> Phase;
};

/// By token.
constexpr auto kKinds = std::to_array<KindRow>({
    {"GameOrderPick", TurnPhase::Deploys},
    {"GameOrderAttackTransfer", TurnPhase::Attacks},
    {"GameOrderDeploy", TurnPhase::Deploys},
    {"GameOrderStateTransition", std::nullopt},
    {"GameOrderReceiveCard", TurnPhase::ReceiveCards},
    {"GameOrderPlayCardReinforcement", TurnPhase::ReinforcementCards},
    {"GameOrderPlayCardSpy", TurnPhase::SpyingCards},
    {"ActiveCardWoreOff", std::nullopt},
    {"GameOrderPlayCardAbandon", TurnPhase::EmergencyBlockadeCards},
    {"GameOrderDiscard", TurnPhase::Discards},
    {"GameOrderPlayCardOrderPriority", TurnPhase::OrderPriorityCards},
    {"GameOrderPlayCardOrderDelay", TurnPhase::Attacks},
    {"GameOrderPlayCardAirlift", TurnPhase::Airlift},
    {"GameOrderPlayCardGift", TurnPhase::Gift},
    {"GameOrderPlayCardDiplomacy", TurnPhase::DiplomacyCards},
    {"GameOrderPlayCardSanctions", TurnPhase::SanctionCards},
    {"GameOrderPlayCardReconnaissance", TurnPhase::SpyingCards},
    {"GameOrderPlayCardSurveillance", TurnPhase::SpyingCards},
    {"GameOrderPlayCardBlockade", TurnPhase::BlockadeCards},
    {"GameOrderPlayCardFogged", std::nullopt},
    {"GameOrderPlayCardBomb", TurnPhase::BombCards},
    {"GameOrderBossEvent", std::nullopt},
    {"GameOrderEvent", std::nullopt},
    {"GameOrderCustom", std::nullopt},
    {"GameOrderPurchase", TurnPhase::Purchase},
});

const KindRow& RowOf(OrderKind kind) {
    return kKinds.at(static_cast<std::size_t>(kind));
}

bool IsToken(std::uint8_t token) {
    // Token 0 is refused because picks are never serialized. With 25 rows, 1 to 24 pass and 25 is
    // the first to fail at the upper end.
    return OrderKind{token} != OrderKind::Pick && token < kKinds.size();
}

/// The result of the kinds that record nothing.
struct PlainResult final : GameOrderResult {
    explicit PlainResult(OrderKind kind) : GameOrderResult(kind) {}
};

}  // namespace

std::string_view OrderTypeName(OrderKind kind) {
    return RowOf(kind).TypeName;
}

std::shared_ptr<GameOrderResult> GameOrderResult::Create(OrderKind kind) {
    switch (kind) {
        case OrderKind::AttackTransfer: return std::make_shared<GameOrderAttackTransferResult>();
        case OrderKind::PlayCardAirlift: return std::make_shared<GameOrderPlayCardAirliftResult>();
        case OrderKind::Event: return std::make_shared<GameOrderEventResult>();
        // The checked casts compare only the kind, so a kind whose result has a class of its own
        // needs a case above. Otherwise a PlainResult would be cast to that class.
        default: return std::make_shared<PlainResult>(kind);
    }
}

std::shared_ptr<GameOrderResult> GameOrderResult::CreateFromToken(std::uint8_t token) {
    return IsToken(token) ? Create(OrderKind{token}) : nullptr;
}

std::shared_ptr<GameOrderResult> GameOrderResult::Clone() const {
    // Builds a new result and copies no fields, which is enough for plain results. A class with
    // data has to override this.
    return Create(Kind());
}

OrderPtr GameOrder::CreateFromToken(std::uint8_t token) {
    if (!IsToken(token)) {
        return nullptr;
    }
    return VisitOrderKind(OrderKind{token},
                          []<class Order>(std::type_identity<Order>) -> OrderPtr { return std::make_shared<Order>(); });
}

std::optional<TurnPhase> GameOrder::OccursInPhase() const {
    const auto* custom = TryAs<GameOrderCustom>();
    // A custom order carries its own phase, so its row in the table is not consulted.
    return custom ? custom->OccursInPhaseOpt : RowOf(Kind()).Phase;
}

OrderPtr GameOrder::Clone() const {
    OrderPtr copy =
        VisitOrder(*this, []<class Order>(const Order& order) -> OrderPtr { return std::make_shared<Order>(order); });
    // The copy constructor copied only the pointer, so both orders share one result until this
    // line gives the copy its own.
    if (ResultObj) {
        copy->ResultObj = ResultObj->Clone();
    }
    copy->StandingUpdates.reset();
    return copy;
}

bool GameOrder::OrderEquals(const GameOrder& other) const {
    // The kinds must be compared before OrderEqualsSpecific, which expects an order of its own
    // kind.
    return PlayerID == other.PlayerID && Kind() == other.Kind() && OrderEqualsSpecific(other);
}

int GameOrder::Cost(ResourceType, const GameSettings& settings, int, const GameStanding&) const {
    Assert::Fatal(settings.CommerceGame(), "Not commerce game");
    return 0;
}

void GameOrder::ApplyResults(const GameZk& game, GameStanding& standing, int turnNumber) const {
    RequireResult();
    ApplySpecific(game, standing, turnNumber);
}

const GameOrderResult& GameOrder::RequireResult() const {
    Assert::Fatal(ResultObj, "order.Result is null");
    Assert::Fatal(ResultObj->Kind() == Kind(), "{} has the result of another kind", OrderTypeName(Kind()));
    return *ResultObj;
}

std::shared_ptr<const GameOrder> GameOrder::Share() const {
    // The lock comes back empty when no shared pointer owns this order. The clone then returned
    // lacks the standing updates.
    const auto self = weak_from_this().lock();
    return self ? self : Clone();
}

}  // namespace quorvel
