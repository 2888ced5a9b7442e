#pragma once

#include <optional>

#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/event.hpp"
#include "shared/viewmodels/live/orders_list/orders_list_item_vm.hpp"
#include "shared/viewmodels/live/states/current_status.hpp"
#include "shared/viewmodels/live/states/live_state.hpp"

namespace quorvel {

struct TeammateOrders;

/// Shows what a teammate plans for this turn. Change to it, then call `ShowOrders`.
class ViewingTeammateOrdersState final : public LiveState {
public:
    explicit ViewingTeammateOrdersState(LiveVM& root) : LiveState(root, LiveStateKind::ViewingTeammateOrders) {}

    /// Made on the first entry. Null before it, and without a screen.
    ViewingTeammateOrdersCurrentStatusVM* CurrentStatus() const { return _currentStatus.get(); }
    void Dispose();

    const OrderRows& Orders() const { return _orders; }
    std::optional<PlayerIDType> Viewing() const { return _playerID; }
    /// Raised each time a teammate's orders are put on show.
    Event<PlayerIDType> OrdersShown;

    void ShowOrders(PlayerIDType playerID, const TeammateOrders& plans);
    /// Hides the rows' pictures; disposing also drops the rows.
    void ClearOrders(bool dispose);
    void ChangedWhileViewing(const Dictionary<PlayerIDType, TeammateOrders>& newTeammateOrders);
    void ResumeClicked();

    void EnterState() override;
    void LeaveState() override;

private:
    OrderRows _orders;
    std::optional<PlayerIDType> _playerID;
    std::unique_ptr<ViewingTeammateOrdersCurrentStatusVM> _currentStatus;
};

}  // namespace quorvel
