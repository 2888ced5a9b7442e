#pragma once

#include "client/ui/dialogs/dialog.hpp"
#include "shared/viewmodels/live/orders_list/orders_list_item_vm.hpp"

namespace quorvel {

/// Beside the selected row of the orders list: what the order is, in full, and while the turn is being built the
/// buttons that move the selected orders or delete them.
class OrderPanel final : public Dialog {
public:
    static constexpr float kWidth = 320;

    OrderPanel(StackRef stack, LiveVM& vm, OrderRow row);

    engine::LabelRef Label;
    engine::ObjectRef ButtonsContainer;
    engine::ButtonRef MoveToTopBtn;
    engine::ButtonRef MoveUpBtn;
    engine::ButtonRef MoveDownBtn;
    engine::ButtonRef MoveToBottomBtn;
    engine::ButtonRef DeleteOrderBtn;

    const OrderRow& Shown() const { return _row; }
    /// Which moves the selected orders may still make, after any change to the list.
    void RefreshButtons();
    /// The X: while the turn is being built the selection goes with the panel, which stands for it.
    void Close() override;

private:
    void Build() override;

    LiveVM& _vm;
    OrderRow _row;
    bool _deselectOnClose = false;
};

}  // namespace quorvel
