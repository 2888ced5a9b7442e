// The part of `BuildingTurnState` that keeps the list of orders.

#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/collections/sequences.hpp"
#include "shared/foundation/core/breadcrumb.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/model/orders/all_orders.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/live/orders_list/orders_list_vm.hpp"
#include "shared/viewmodels/live/orders_list/planned_orders.hpp"
#include "shared/viewmodels/live/session/order_keepers.hpp"
#include "shared/viewmodels/live/standing_manager.hpp"
#include "shared/viewmodels/live/states/building_turn_state.hpp"

namespace quorvel {
namespace {

using SharedUtility::Count;

/// Behind the last order of the same phase or an earlier one.
int InsertionIndex(const OrderRows& rows, TurnPhase phase) {
    const auto before = std::find_if(rows.rbegin(), rows.rend(), [&](const OrderRow& row) {
        const auto rowPhase = row->Order->OccursInPhase();
        return rowPhase && *rowPhase <= phase;
    });
    return static_cast<int>(rows.rend() - before);
}

}  // namespace

bool BuildingTurnState::InsertOrder(OrderPtr order, bool assumeInState) {
    const auto phase = order->OccursInPhase();
    Assert::Fatal(phase, "No phase on new order");
    const bool displayed = Root.OrdersList().IsPresenting(_orders);
    const auto card = GetCardInstanceID(*order);
    const auto usesSameCard = [&](const OrderRow& row) { return GetCardInstanceID(*row->Order) == card; };
    if ((assumeInState && !displayed) || (card && std::ranges::any_of(_orders, usesSameCard))) {
        return false;
    }
    if (const auto* move = order->TryAs<GameOrderAttackTransfer>()) {
        const auto isSameMove = [&](const auto& other) { return other.IsFromTo(move->From, move->To); };
        Assert::Fatal(!FindRow<GameOrderAttackTransfer>(isSameMove), "Dupe attack orders: {}", move->ToString());
    }

    const auto row = std::make_shared<OrdersListItemVM>(order, Root, Root.Links.LatestStandingOpt());
    const int index = InsertionIndex(_orders, *phase);
    _orders.insert(_orders.begin() + index, row);
    if (displayed) {
        Root.OrdersList().View.ItemInsertedAt(index, row);
        row->ShowVisualAsSelected(Confirmation.IsCurrent());
    }
    NotifyOrdersChanged();
    OrderInserted.Raise(*order);
    return true;
}

void BuildingTurnState::RemoveRow(OrderRow row) {
    const int index = SharedUtility::IndexOfOrThrow(_orders, row);
    row->HideVisual();
    _orders.erase(_orders.begin() + index);
    if (Root.OrdersList().IsPresenting(_orders)) {
        Root.OrdersList().View.ItemRemovedAt(index);
    }
}

void BuildingTurnState::UndoAndRemove(OrderRow row) {
    Breadcrumb::Set("DeleteOrderAt");
    const GameOrder& order = *row->Order;
    RemoveRow(row);
    RemovePlacement(*BuildingStanding, order);

    if (const auto* deploy = order.TryAs<GameOrderDeploy>()) {
        Root.Standing().FireSingleTerritoryArmyRemove(deploy->DeployOn, Armies(deploy->NumArmies));
        Assert::Fatal(Deploying.IncomeTracker.TryRemoveUsedArmies(deploy->DeployOn, deploy->NumArmies),
                      "Removing income failed");
    } else if (const auto* purchase = order.TryAs<GameOrderPurchase>()) {
        Root.Standing().FireUpdateTerritories(SharedUtility::ToVector(Keys(purchase->BuildCities)));
    } else if (GetCardInstanceID(order) && Root.CardsDialog()) {
        Root.CardsDialog()->NotifyDeletedOrder(order);
    }
    Deploying.RefreshIncome();
}

void BuildingTurnState::DeleteOrder(const OrderRow& row) {
    if (SharedUtility::Contains(_orders, row) && Root.CanDeleteOrders()) {
        UndoAndRemove(row);
        OrdersRearranged();
    }
}

void BuildingTurnState::DeleteSelectedOrders() {
    if (!IsCurrent() || !Root.CanDeleteOrders()) {
        return;
    }
    const OrderRows selected = SharedUtility::Where(_orders, &OrdersListItemVM::Selected);
    for (const OrderRow& row : std::views::reverse(selected)) {
        UndoAndRemove(row);
    }
    Root.OrdersList().View.CloseOrderManipPanelIfOpen();
    OrdersRearranged();
}

void BuildingTurnState::OrdersRearranged() {
    CurrentPhase().OrdersMovedOrDeleted();
    NotifyOrdersChanged();
}

int BuildingTurnState::IndexFrom(Direction end, int places) const {
    return end == Direction::Up ? places : Count(_orders) - 1 - places;
}

bool BuildingTurnState::CanPass(Direction direction, int mover, int other) const {
    const OrdersListItemVM& moving = *_orders[IndexFrom(direction, mover)];
    const OrdersListItemVM& staying = *_orders[IndexFrom(direction, other)];
    const auto movingPhase = moving.Order->OccursInPhase();
    const auto stayingPhase = staying.Order->OccursInPhase();
    return moving.Selected() && !staying.Selected() && (!movingPhase || !stayingPhase || movingPhase == stayingPhase);
}

bool BuildingTurnState::CanMoveSelected(Direction direction) const {
    for (int place = 1; place < Count(_orders); ++place) {
        if (CanPass(direction, place, place - 1)) {
            return true;
        }
    }
    return false;
}

void BuildingTurnState::MoveSelected(Direction direction, bool allTheWay) {
    if (!IsCurrent()) {
        return;
    }
    for (int start = 1; start < Count(_orders); ++start) {
        const int furthest = allTheWay ? 0 : start - 1;
        for (int place = start; place > furthest && CanPass(direction, place, place - 1); --place) {
            const int upper = std::min(IndexFrom(direction, place), IndexFrom(direction, place - 1));
            std::swap(_orders[upper], _orders[upper + 1]);
            Root.OrdersList().View.ItemsSwapped(upper, upper + 1);
        }
    }
    OrdersRearranged();
    Root.OrdersList().EnsureSelectedItemIsInView(true);
}

void BuildingTurnState::LoadOrders(const OrderList& orders) {
    const int turns = Root.Links.GameDetails().NumberOfTurns;
    LoggingVM::Log("BuildingTurnState", "LoadOrders() starting to load {} orders.  NumberOfTurns={}", orders.size(),
                   turns);
    Reset();
    if (!Root.Links.IsDistributing() && Root.CardsDialog()) {
        Root.CardsDialog()->TurnAdvancedOrRedo();
    }
    for (const OrderPtr& order : orders) {
        LoadOrder(order);
    }
    Deploying.RefreshIncome();

    if (IsCurrent()) {
        Root.ChangeState(*this, /*force=*/true);
    }
    SetPhase(InitialPhase());
    LoggingVM::Log("BuildingTurnState", "LoadOrders() finished loading {} orders gameID={} NumberOfTurns={}",
                   _orders.size(), Root.Links.GameID, turns);
}

void BuildingTurnState::LoadOrder(const OrderPtr& order) {
    if (const auto card = GetCardInstanceID(*order); card && !ClaimCard(*card, order->Is<GameOrderDiscard>())) {
        return;
    }
    _orders.push_back(std::make_shared<OrdersListItemVM>(order, Root, Root.Links.LatestStandingOpt()));
    AddPlacement(*BuildingStanding, *order);

    if (const auto* deploy = order->TryAs<GameOrderDeploy>()) {
        Assert::Fatal(Deploying.IncomeTracker.TryRecordUsedArmies(deploy->DeployOn, deploy->NumArmies, true),
                      "TryRecordUsedArmies returned false");
    } else if (order->Is<GameOrderPlayCardReinforcement>()) {
        Deploying.RefreshIncome();
    }
}

bool BuildingTurnState::ClaimCard(CardInstanceIDType card, bool discard) {
    Root.CheckInitCardsDialog();
    ILiveCards* cards = Root.CardsDialog();
    return cards ? cards->LoadOrdersFoundCard(discard, card) : Root.Links.LatestStanding().TryFindCard(card) != nullptr;
}

void BuildingTurnState::BeginRedo(const OrderList& existingOrdersOrPicks) {
    _redoing = true;
    LoadOrders(existingOrdersOrPicks);
}

void BuildingTurnState::StartOver(Action contOpt) {
    if (!Root.CanStartOver()) {
        return;
    }
    AlertVM::DoPrompt(Root.Stack,
                      {.Message = "Are you sure you want to delete all your orders?  Note: You can delete individual "
                                  "orders in the Orders panel in the top-right.",
                       .Buttons = {"Yes, start over", "Cancel"},
                       .Destructive = 0,
                       .Chosen = Root.Bind([this, contOpt = std::move(contOpt)](int button) {
                           if (button != 0) {
                               return;
                           }
                           LoadOrders({});
                           NotifyOrdersChanged();
                           if (contOpt) {
                               contOpt();
                           }
                       })});
}

void BuildingTurnState::NotifyOrdersChanged() {
    Root.Persister().Persist();
    Root.InProgressOrders().OrdersChanged();
    CurrentOrdersWereGeneratedByAutopilot = false;
    OrdersChanged.Raise();
}

void BuildingTurnState::NotifyIncomeChanged() {
    if (_myInitialized) {
        Deploying.RefreshIncome();
    }
}

Armies BuildingTurnState::ArmiesAvailableForUseOn(TerritoryIDType territoryID, bool forAirlift) const {
    const TerritoryStanding& territory = BuildingStanding->Territories.at(territoryID);
    const bool isGivenUp =
        FindRow<GameOrderPlayCardAbandon>([&](const auto& play) { return play.TargetTerritoryID == territoryID; }) ||
        (!forAirlift &&
         FindRow<GameOrderPlayCardGift>([&](const auto& play) { return play.TerritoryID == territoryID; }));
    if (isGivenUp || !ZkUtility::AreArmiesVisible(territory.FogLevel)) {
        return {};
    }

    Armies available = territory.NumArmies.Subtract(Armies(Root.Links.Settings->OneArmyMustStandGuardOneOrZero()));
    for (const OrderRow& row : _orders) {
        available = available.Subtract(ArmiesSentFrom(territoryID, *row->Order));
    }
    return available;
}

}  // namespace quorvel
