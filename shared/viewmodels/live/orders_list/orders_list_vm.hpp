#pragma once

#include <functional>

#include "shared/viewmodels/live/orders_list/orders_list_item_vm.hpp"
#include "shared/viewmodels/map/sprite_vm.hpp"

namespace quorvel {

class IOrdersListView {
public:
    virtual ~IOrdersListView() = default;

    /// Replaces all rows. Copy the list: the calls below tell of its changes.
    virtual void PresentList(const OrderRows& rows, bool showOrders) = 0;
    virtual void ItemInsertedAt(int index, const OrderRow& row) = 0;
    virtual void ItemRemovedAt(int index) = 0;
    virtual void ItemsSwapped(int lowerIndex, int higherIndex) = 0;
    virtual void ScrollToEnsureItemInView(const OrderRow& row, bool onlyScrollIfOffScreen) = 0;

    /// The panel that describes a row, and moves or deletes it.
    virtual void OpenOrderManipPanel(const OrderRow& row) = 0;
    virtual void CloseOrderManipPanelIfOpen() = 0;
};

/// The one orders list of a game. It shows the rows of the current state and keeps their selection.
class OrdersListVM {
public:
    using SelectionCallback = std::function<void(bool userInitiated)>;

    explicit OrdersListVM(LiveVM& root);

    IOrdersListView& View;

    /// The list is not copied: it must stay for as long as the game, and its owner reports changes to the view.
    void PresentList(const OrderRows& items, SelectionCallback selectionChange, bool showOrders = true);
    void PresentNothing();
    const OrderRows& ItemsList() const { return *_itemsList; }
    bool IsPresenting(const OrderRows& items) const { return _itemsList == &items; }

    /// Shift selects a range, and Ctrl toggles.
    void ItemClicked(const OrderRow& item, ModifierKeys keys = {});
    /// Selects exactly these, and scrolls to them.
    void SelectItems(const OrderRows& items, bool fireSelectionChanged);
    void SelectAll();
    /// Tells whether anything was selected.
    bool DeselectAll(bool userInitiated);

    /// Null when nothing is selected.
    OrderRow LastSelected() const;
    void EnsureSelectedItemIsInView(bool onlyScrollIfOffScreen);
    /// For a list that is only looked at: its visuals follow the selection, and so does the camera.
    void FollowSelectionOnMap();

private:
    void SelectWhere(const std::function<bool(int index)>& isSelected);
    void SelectionChange(bool userInitiated);

    LiveVM& _root;
    const OrderRows _nothing;
    const OrderRows* _itemsList = &_nothing;
    SelectionCallback _selectionChange;
    int _lastClicked = 0;
};

}  // namespace quorvel
