#pragma once

#include <vector>

#include "client/ui/animation/tween.hpp"
#include "engine/scene/handle.hpp"
#include "engine/ui/view.hpp"
#include "shared/viewmodels/live/orders_list/orders_list_vm.hpp"

namespace quorvel {

class LiveVM;
class OrderPanel;

/// The orders of the turn on show, one row each in the colour of its player. A click selects a row, Shift a range
/// and Ctrl one more; building a turn, the buttons below move or delete the selected orders.
class OrdersListPanel final : public engine::View, public IOrdersListView {
public:
    engine::LabelRef CountLabel;
    engine::ObjectRef RowsScroll;
    engine::ObjectRef RowsContainer;
    engine::ObjectRef EmptyLabel;
    engine::ObjectRef EditButtons;
    engine::ButtonRef MoveUpBtn;
    engine::ButtonRef MoveDownBtn;
    engine::ButtonRef DeleteBtn;

    void Init(LiveVM& vm);
    /// A click beside the rows puts every selected row down, with a tick when there was one.
    void EmptyAreaClicked();
    /// Moving and deleting belong to the turn being built.
    void ShowEditButtons(bool shown);
    /// Those that are not concealed.
    std::size_t RowCount() const;

    // IOrdersListView.
    void PresentList(const OrderRows& rows, bool showOrders) override;
    void ItemInsertedAt(int index, const OrderRow& row) override;
    void ItemRemovedAt(int index) override;
    void ItemsSwapped(int lowerIndex, int higherIndex) override;
    void ScrollToEnsureItemInView(const OrderRow& row, bool onlyScrollIfOffScreen) override;
    void OpenOrderManipPanel(const OrderRow& row) override;
    void CloseOrderManipPanelIfOpen() override;

private:
    struct Shown {
        OrderRow Row;
        engine::ButtonRef Button;
        engine::LabelRef Text;
        engine::PanelRef Swatch;
        engine::IconRef Icon;
    };

    void Build() override;
    void RowClicked(const OrderRow& row);
    void ShowPanel(Shown& shown);
    void Rebuild();
    void Paint(Shown& shown);
    void RefreshCount();
    void RefreshEditButtons();
    /// The open order's panel follows the list's changes.
    void RefreshOpenPanel();

    LiveVM* _vm = nullptr;
    engine::Handle<OrderPanel> _panel;
    OrderRows _list;
    std::vector<Shown> _rows;
    bool _showOrders = true;
    bool _editButtonsShown = false;
    TweenRunnerZk _scrollToItemTween;
    /// Outside turn building a row's panel takes a second click on it, soon after the first and near it.
    void BeginDoubleClick(const OrderRow& row);
    bool DoubleClickInterval();
    std::weak_ptr<OrdersListItemVM> _doubleClickRow;
    double _doubleClickStart = 0;
    engine::Vector2 _doubleClickAt;
};

}  // namespace quorvel
