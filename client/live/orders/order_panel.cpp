/*
 * Shows one order's text in a floating panel, with buttons that act on the whole selection kept by
 * the building-turn state, not just on the row shown. Each move button changes the orders first
 * and then asks the state again what may still move, so a button dims once its direction is used
 * up. The orders list also calls the refresh when its rows change.
 */
#include "client/live/orders/order_panel.hpp"

#include "client/ui/screen_kit.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/live/orders_list/orders_list_vm.hpp"
#include "shared/viewmodels/live/states/building_turn_state.hpp"

namespace quorvel {

using namespace engine;

// Whether closing deselects is settled by the state at opening. A panel opened outside turn
// building leaves the selection alone even if building has begun by the time it closes.
OrderPanel::OrderPanel(StackRef stack, LiveVM& vm, OrderRow row)
    : Dialog(stack), _vm(vm), _row(std::move(row)), _deselectOnClose(vm.IsIn(LiveStateKind::BuildingTurn)) {
    IsModal = false;
    SetPosition = false;
}

void OrderPanel::Build() {
    std::string text = _row->TextDescription();
    if (const std::optional<std::string> tooltip = _row->GetToolTip()) {
        text += "\n" + *tooltip;
    }
    DialogWindow("Order", Paragraph(Label, RichTextUtility::Literal(text)),
                 Row(IconButton(MoveToTopBtn, "vertical_align_top"), IconButton(MoveUpBtn, "arrow_upward"),
                     IconButton(MoveDownBtn, "arrow_downward"), IconButton(MoveToBottomBtn, "vertical_align_bottom"),
                     Spacer(), IconButton(DeleteOrderBtn, "delete"))
                     .As(ButtonsContainer))
        .Width(kWidth)
        .Named("OrdersListItemPanel");
    BuildingTurnState& building = _vm.BuildingTurn();
    ButtonsContainer->SetActive(_vm.IsIn(LiveStateKind::BuildingTurn));
    MoveToTopBtn->Clicked.Add([this, &building] {
        building.MoveSelectedOrdersToTop();
        RefreshButtons();
    });
    MoveUpBtn->Clicked.Add([this, &building] {
        building.MoveSelectedOrdersUp();
        RefreshButtons();
    });
    MoveDownBtn->Clicked.Add([this, &building] {
        building.MoveSelectedOrdersDown();
        RefreshButtons();
    });
    MoveToBottomBtn->Clicked.Add([this, &building] {
        building.MoveSelectedOrdersToBottom();
        RefreshButtons();
    });
    DeleteOrderBtn->Clicked.Add([this, &building] {
        // The panel goes first, so unlike the move handlers this one has no buttons to refresh
        // afterwards.
        CloseDialog();
        building.DeleteSelectedOrders();
    });
    RefreshButtons();
}

void OrderPanel::Close() {
    // The disposed check must come before the state is asked for, as the panel can outlast the
    // game's view-model.
    if (_deselectOnClose && !_vm.IsDisposed() && _vm.IsIn(LiveStateKind::BuildingTurn)) {
        _vm.OrdersList().DeselectAll(false);
    }
    CloseDialog();
}

void OrderPanel::RefreshButtons() {
    // The buttons are hidden outside turn building, so their state is left as it was.
    if (!_vm.IsIn(LiveStateKind::BuildingTurn)) {
        return;
    }
    const BuildingTurnState& building = _vm.BuildingTurn();
    MoveToTopBtn->SetInteractable(building.CanMoveSelectedOrdersUp());
    MoveUpBtn->SetInteractable(building.CanMoveSelectedOrdersUp());
    MoveDownBtn->SetInteractable(building.CanMoveSelectedOrdersDown());
    MoveToBottomBtn->SetInteractable(building.CanMoveSelectedOrdersDown());
    DeleteOrderBtn->SetInteractable(_vm.CanDeleteOrders());
}

}  // namespace quorvel
