/*
 * Runs the selection of whichever list of rows is presented. Clicks and calls from other code end
 * in SelectWhere or SetSelected, which mark the rows, and then mostly in SelectionChange, which
 * handles the panel and tells the list's owner through its callback. The selection itself lives in
 * the rows; this class adds only the index from which a Shift click measures its range. A
 * userInitiated flag travels along, so that only the player's own actions open the panel.
 */
#include "shared/viewmodels/live/orders_list/orders_list_vm.hpp"

#include <unordered_set>

#include "shared/foundation/collections/sequences.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/numbers/numeric.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/live/visuals/map_visual.hpp"

namespace quorvel {

OrdersListVM::OrdersListVM(LiveVM& root) : View(root.Views.OrdersList), _root(root) {}

void OrdersListVM::PresentList(const OrderRows& items, SelectionCallback selectionChange, bool showOrders) {
    Assert::Fatal(std::ranges::none_of(items, [](const OrderRow& row) { return row == nullptr; }),
                  "null item passed to PresentList");
    LoggingVM::Log("OrdersListVM", "Presenting {} orders showOrders={}", items.size(), LoggingVM::Bool(showOrders));
    // Only the address is kept, and IsPresenting compares addresses, so a temporary list must not
    // be passed in.
    _itemsList = &items;
    _selectionChange = std::move(selectionChange);
    // The old index belonged to the previous list and would mean nothing in this one.
    _lastClicked = 0;
    View.PresentList(items, showOrders);
}

void OrdersListVM::PresentNothing() {
    // The member _nothing is used because its address stays valid for as long as this object does.
    PresentList(_nothing, nullptr);
}

void OrdersListVM::ItemClicked(const OrderRow& item, ModifierKeys keys) {
    _root.Deselect();
    const int clicked = SharedUtility::IndexOf(ItemsList(), item);
    // The row may not be in the presented list, and then nothing gets selected.
    if (clicked < 0) {
        return;
    }

    if (keys.Shift) {
        // _lastClicked stays as it is, so a second Shift click measures from the same starting row
        // as the first.
        SelectWhere([&](int index) { return SharedUtility::IsBetweenOrEqual(index, clicked, _lastClicked); });
    } else if (keys.Ctrl) {
        item->SetSelected(!item->Selected());
        _lastClicked = clicked;
    } else {
        SelectWhere([&](int index) { return index == clicked; });
        _lastClicked = clicked;
    }
    SelectionChange(true);
}

void OrdersListVM::SelectItems(const OrderRows& items, bool fireSelectionChanged) {
    // Both front() and the middle row used for scrolling need at least one item. With five items
    // the view scrolls to the one at index 2.
    Assert::Fatal(!items.empty(), "No items");
    _lastClicked = SharedUtility::IndexOf(ItemsList(), items.front());
    const std::unordered_set<OrderRow> wanted(items.begin(), items.end());
    SelectWhere([&](int index) { return wanted.contains(ItemsList()[index]); });
    if (fireSelectionChanged) {
        SelectionChange(false);
    }
    View.ScrollToEnsureItemInView(items[items.size() / 2], false);
}

void OrdersListVM::SelectAll() {
    _lastClicked = SharedUtility::Count(ItemsList()) - 1;
    SelectWhere([](int) { return true; });
    SelectionChange(false);
}

bool OrdersListVM::DeselectAll(bool userInitiated) {
    // Read before the rows are cleared, as afterwards the answer would be false every time.
    const bool anyWasSelected = LastSelected() != nullptr;
    _lastClicked = 0;
    SelectWhere([](int) { return false; });
    SelectionChange(userInitiated);
    return anyWasSelected;
}

void OrdersListVM::SelectWhere(const std::function<bool(int index)>& isSelected) {
    for (int index = 0; const OrderRow& row : ItemsList()) {
        row->SetSelected(isSelected(index++));
    }
}

void OrdersListVM::SelectionChange(bool userInitiated) {
    View.CloseOrderManipPanelIfOpen();

    const bool showingPlans =
        _root.IsIn(LiveStateKind::BuildingTurn) || _root.IsIn(LiveStateKind::ViewingTeammateOrders);
    // The panel opens only after a user action, and only for plans or for an order whose results
    // are known.
    if (const OrderRow row = LastSelected(); userInitiated && row && (showingPlans || row->Order->ResultsKnown())) {
        View.OpenOrderManipPanel(row);
        row->Visual().JumpToAction();
    }
    // The callback may present another list, which replaces _selectionChange. The local copy keeps
    // the running function alive, and a null callback is skipped.
    if (const SelectionCallback callback = _selectionChange) {
        callback(userInitiated);
    }
}

OrderRow OrdersListVM::LastSelected() const {
    // The search runs from the end, so this is the selected row lowest in the list and not the one
    // clicked last.
    const auto last = std::find_if(ItemsList().rbegin(), ItemsList().rend(), std::mem_fn(&OrdersListItemVM::Selected));
    return last == ItemsList().rend() ? nullptr : *last;
}

void OrdersListVM::EnsureSelectedItemIsInView(bool onlyScrollIfOffScreen) {
    if (const OrderRow row = LastSelected()) {
        View.ScrollToEnsureItemInView(row, onlyScrollIfOffScreen);
    }
}

void OrdersListVM::FollowSelectionOnMap() {
    for (const OrderRow& row : ItemsList()) {
        row->ShowVisualAsSelected(row->Selected());
    }
    if (const OrderRow row = LastSelected()) {
        row->Visual().JumpToAction();
    }
}

}  // namespace quorvel
