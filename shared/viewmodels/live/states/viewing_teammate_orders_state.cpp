#include "shared/viewmodels/live/states/viewing_teammate_orders_state.hpp"

#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/model/orders/teammate_orders.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/live/orders_list/orders_list_vm.hpp"
#include "shared/viewmodels/live/orders_list/planned_orders.hpp"
#include "shared/viewmodels/live/standing_manager.hpp"

namespace quorvel {

bool ViewingTeammateOrdersState::View(PlayerIDType teammate) {
    const auto& known = Root.Links.Latest ? Root.Links.Latest->TeammatesOrders : std::nullopt;
    const TeammateOrders* plans = known ? SharedUtility::GetValueOrNull(*known, teammate) : nullptr;
    if (!plans) {
        AlertVM::DoPopup(Root.Stack,
                         "Your teammate's orders do not exist anymore.  Either the turn advanced or your teammate is "
                         "re-doing their orders.");
        return false;
    }
    if (!Root.Links.LatestStandingOpt()) {
        AlertVM::DoPopup(Root.Stack, "You must click Begin before you can view your teammate's orders");
        return false;
    }
    // A copy: the refresh that brings newer orders replaces the record.
    const TeammateOrders shown = *plans;
    if (!Root.ChangeState(*this)) {
        return false;
    }
    ShowOrders(teammate, shown);
    return true;
}

void ViewingTeammateOrdersState::EnterState() {
    ShowStatusPanel();
    Root.OrdersList().PresentNothing();
}

void ViewingTeammateOrdersState::LeaveState() {
    DropRows(_orders);
}

void ViewingTeammateOrdersState::ShowOrders(PlayerIDType playerID, const TeammateOrders& plans) {
    _playerID = playerID;
    DropRows(_orders);
    auto standing = std::make_shared<GameStanding>(Root.Links.LatestStanding());
    for (const OrderPtr& order : OrdersOf(playerID, plans)) {
        _orders.push_back(std::make_shared<OrdersListItemVM>(order, Root, standing.get()));
        _orders.back()->SetSelected(!plans.Picks);
        AddPlacement(*standing, *order);
    }
    Root.Standing().FireNewStanding(std::move(standing));

    OrdersListVM& list = Root.OrdersList();
    list.PresentList(_orders, [&list](bool) { list.FollowSelectionOnMap(); });
    list.FollowSelectionOnMap();
}

void ViewingTeammateOrdersState::ChangedWhileViewing(
    const Dictionary<PlayerIDType, TeammateOrders>& newTeammateOrders) {
    if (const auto* plans = _playerID ? SharedUtility::GetValueOrNull(newTeammateOrders, *_playerID) : nullptr) {
        ShowOrders(*_playerID, *plans);
    }
}

void ViewingTeammateOrdersState::ResumeClicked() {
    Root.ChangeToInitialState();
}

}  // namespace quorvel
