/*
 * Puts a teammate's plans on the map and in the orders list. Entering only raises the panel and
 * empties the list; ShowOrders then fills both, and ChangedWhileViewing repeats it when newer
 * plans arrive. Rows are dropped on leaving.
 */
#include "shared/viewmodels/live/states/viewing_teammate_orders_state.hpp"

#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/live/orders_list/orders_list_vm.hpp"
#include "shared/viewmodels/live/orders_list/planned_orders.hpp"
#include "shared/viewmodels/live/standing_manager.hpp"

namespace quorvel {

void ViewingTeammateOrdersState::Dispose() {
    if (_currentStatus) {
        _currentStatus->Dispose();
    }
}

void ViewingTeammateOrdersState::EnterState() {
    if (!_currentStatus && Root.Views.CreateCurrentStatus.ViewingTeammateOrders) {
        _currentStatus = Root.Views.CreateCurrentStatus.ViewingTeammateOrders(*this);
    }
    ShowStatusPanel(_currentStatus.get());
    Root.OrdersList().PresentNothing();
}

void ViewingTeammateOrdersState::LeaveState() {
    ClearOrders(true);
}

void ViewingTeammateOrdersState::ClearOrders(bool dispose) {
    for (const OrderRow& row : _orders) {
        row->HideVisual();
    }
    if (dispose) {
        DropRows(_orders);
    }
}

void ViewingTeammateOrdersState::ShowOrders(PlayerIDType playerID, const TeammateOrders& plans) {
    _playerID = playerID;
    ClearOrders(true);
    // The placements go into a copy, so the latest standing stays as it is. The rows are made with
    // a plain pointer to this copy.
    auto standing = std::make_shared<GameStanding>(Root.Links.LatestStanding());
    for (const OrderPtr& order : OrdersOf(playerID, plans)) {
        _orders.push_back(std::make_shared<OrdersListItemVM>(order, Root, standing.get()));
        // Orders start out selected, picks do not.
        _orders.back()->SetSelected(!plans.Picks);
        AddPlacement(*standing, *order);
    }
    Root.Standing().FireNewStanding(std::move(standing));

    OrdersListVM& list = Root.OrdersList();
    list.PresentList(_orders, [&list](bool) { list.FollowSelectionOnMap(); });
    list.FollowSelectionOnMap();
    OrdersShown.Raise(playerID);
}

void ViewingTeammateOrdersState::ChangedWhileViewing(
    const Dictionary<PlayerIDType, TeammateOrders>& newTeammateOrders) {
    // Without a viewed player, or when the new plans lack that player, the rows on show stay as
    // they are.
    if (const auto* plans = _playerID ? SharedUtility::GetValueOrNull(newTeammateOrders, *_playerID) : nullptr) {
        ShowOrders(*_playerID, *plans);
    }
}

void ViewingTeammateOrdersState::ResumeClicked() {
    Root.ChangeToInitialState();
}

}  // namespace quorvel
