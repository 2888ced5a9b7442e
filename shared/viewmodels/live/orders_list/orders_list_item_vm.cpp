/*
 * Keeps one order together with what its row shows and with its picture on the map. Setters store
 * the new state and raise Changed, which tells the screen to read the row again. The picture is
 * created only when something has to be drawn, and the hiding and refreshing methods leave a row
 * without one alone. The free functions at the end work on whole lists of rows.
 */
#include "shared/viewmodels/live/orders_list/orders_list_item_vm.hpp"

#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/collections/sequences.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/live/orders_list/order_tooltips.hpp"
#include "shared/viewmodels/live/orders_list/planned_orders.hpp"
#include "shared/viewmodels/live/visuals/map_visual.hpp"

namespace quorvel {

// The text is built from the member Order, because the parameter has been moved from by then. This
// relies on Order being declared before _textDescription in the class.
OrdersListItemVM::OrdersListItemVM(OrderPtr order, LiveVM& root, const GameStanding* standingOpt)
    : Order(std::move(order)),
      _root(root),
      _textDescription(Order->FriendlyDescription(root.Links.GameDetails(), standingOpt)) {}

// Defined here because the header only forward-declares MapVisual, and unique_ptr needs the
// complete type to delete it.
OrdersListItemVM::~OrdersListItemVM() = default;

std::optional<std::string> OrdersListItemVM::GetToolTip() const {
    return OrderTooltip(_root.Links, *Order);
}

OrdersListItemIcon OrdersListItemVM::Icon() const {
    switch (Order->Kind()) {
        case OrderKind::AttackTransfer: return OrdersListItemIcon::AttackTransfer;
        case OrderKind::Deploy: return OrdersListItemIcon::Deploy;
        case OrderKind::ReceiveCard:
        case OrderKind::ActiveCardWoreOff: return OrdersListItemIcon::Card;
        // Card plays and discards are recognised by carrying a card instance, so they need no
        // cases of their own.
        default: return GetCardInstanceID(*Order) ? OrdersListItemIcon::Card : OrdersListItemIcon::None;
    }
}

std::optional<GameColor> OrdersListItemVM::Color() const {
    const GamePlayer* player = SharedUtility::GetValueOrNull(_root.Links.GameDetails().Players, Order->PlayerID);
    return player ? player->Color : std::nullopt;
}

void OrdersListItemVM::SetSelected(bool selected) {
    // The exchange stores the new value and returns the old one, so Changed is raised only on a
    // real change and setting the same value twice is silent.
    if (std::exchange(_selected, selected) != selected) {
        Changed.Raise();
    }
}

void OrdersListItemVM::SetConcealed(bool concealed) {
    if (std::exchange(_concealed, concealed) != concealed) {
        Changed.Raise();
    }
}

void OrdersListItemVM::NotifyOrderChanged() {
    // A card's text was made from the standing, which is no longer at hand.
    if (!GetCardInstanceID(*Order)) {
        _textDescription = Order->FriendlyDescription(_root.Links.GameDetails(), nullptr);
    }
    // A picture that was never made needs no update, since it will be created from the current
    // order.
    if (_visual) {
        _visual->NotifyOrderChanged();
    }
    Changed.Raise();
}

void OrdersListItemVM::RefreshColor() {
    if (_visual) {
        _visual->RefreshColor();
    }
    Changed.Raise();
}

MapVisual& OrdersListItemVM::Visual() {
    if (!_visual) {
        _visual = MapVisual::Create(_root, Order);
    }
    return *_visual;
}

void OrdersListItemVM::HideVisual() {
    if (_visual) {
        _visual->Hide();
    }
}

void OrdersListItemVM::ShowVisualAsSelected(bool selected) {
    if (selected) {
        // Visual() creates the picture if needed, here and for the faded look. The last branch
        // goes through HideVisual so that nothing is created merely to be hidden.
        Visual().Show();
    } else if (MapVisual::UsesFadedVisual(*Order)) {
        Visual().Fade();
    } else {
        HideVisual();
    }
}

std::string ToOrderStrings(const OrderRows& rows) {
    std::string text;
    for (const OrderRow& row : rows) {
        text += "Order: " + row->Order->ToString() + "\n";
    }
    return text;
}

OrderList OrdersOf(const OrderRows& rows) {
    return SharedUtility::Select(rows, &OrdersListItemVM::Order);
}

void DropRows(OrderRows& rows) {
    // The exchange empties the caller's list before the first row is hidden, and the loop runs
    // over the old rows, which stay alive until it ends.
    for (const OrderRow& row : std::exchange(rows, {})) {
        row->HideVisual();
    }
}

}  // namespace quorvel
