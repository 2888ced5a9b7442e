#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shared/foundation/core/event.hpp"
#include "shared/model/game/game_color.hpp"
#include "shared/model/orders/game_order.hpp"

namespace quorvel {

class LiveVM;
class MapVisual;

enum class OrdersListItemIcon { None, Deploy, AttackTransfer, Card };

/// One row of the orders list, and the owner of its order's picture on the map. It holds all that the row shows, so
/// the screen may make and drop its own rows whenever it likes.
class OrdersListItemVM {
public:
    /// The standing from before the order adds names to its text.
    OrdersListItemVM(OrderPtr order, LiveVM& root, const GameStanding* standingOpt);
    ~OrdersListItemVM();

    const OrderPtr Order;
    /// Its text, colour, selection or concealment has changed.
    Event<> Changed;

    // Texts are plain.
    const std::string& TextDescription() const { return _textDescription; }
    std::optional<std::string> GetToolTip() const;
    OrdersListItemIcon Icon() const;
    /// Nothing for an order of nobody's.
    std::optional<GameColor> Color() const;

    bool Selected() const { return _selected; }
    void SetSelected(bool selected);
    /// A replay conceals the orders that it has not reached.
    bool Concealed() const { return _concealed; }
    void SetConcealed(bool concealed);

    /// Call it after changing the order in place.
    void NotifyOrderChanged();
    void RefreshColor();

    /// Made on first use.
    MapVisual& Visual();
    bool VisualIsCreated() const { return _visual != nullptr; }
    void HideVisual();
    /// In full when selected. Otherwise faded if its kind has a faded look, and hidden if not.
    void ShowVisualAsSelected(bool selected);

private:
    LiveVM& _root;
    std::string _textDescription;
    bool _selected = false;
    bool _concealed = false;
    std::unique_ptr<MapVisual> _visual;
};

/// A row belongs to a state, but the screen and a running animation may hold it a little longer.
using OrderRow = std::shared_ptr<OrdersListItemVM>;
using OrderRows = std::vector<OrderRow>;

OrderList OrdersOf(const OrderRows& rows);
/// A line for each order, for error reports.
std::string ToOrderStrings(const OrderRows& rows);
/// Takes the rows' visuals off the map, whoever else holds the rows, and empties the list.
void DropRows(OrderRows& rows);

}  // namespace quorvel
