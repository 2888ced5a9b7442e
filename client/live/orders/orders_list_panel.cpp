/*
 * Draws the presented orders as clickable rows from a copy of the list that it keeps itself.
 * Inserting, removing or swapping edits that copy and remakes every row, while a change inside one
 * order only repaints its row. Clicks go to the view-model's list, which holds the selection;
 * through the view interface it can ask for a row's panel. While a turn is being built that panel
 * opens at once, but otherwise the request only arms a double click, which the next click on the
 * same row completes. Build has to run before Init, which attaches handlers to the buttons made
 * there.
 */
#include "client/live/orders/orders_list_panel.hpp"

#include "client/live/orders/order_panel.hpp"
#include "client/platform/services/audio.hpp"
#include "client/ui/notifications/tooltip.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/colors.hpp"
#include "client/ui/utility/input_helpers.hpp"
#include "client/ui/utility/keyboard.hpp"
#include "client/ui/utility/placement.hpp"
#include "engine/canvas/graphic.hpp"
#include "engine/controls/scroll_view.hpp"
#include "engine/input/input_system.hpp"
#include "engine/layout/layout_pass.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/live/states/building_turn_state.hpp"

namespace quorvel {

using namespace engine;

namespace {

constexpr double kDoubleClickSeconds = 0.5;
constexpr float kDoubleClickReach = 30;

}  // namespace

void OrdersListPanel::Build() {
    Content(FloatingPanel(Row(Subheading("Orders").Share(), Caption(CountLabel, "")),
                          Caption("No orders yet").Named("NoOrders").As(EmptyLabel),
                          Scroll(Column().Gap(Theme::kTightGap).As(RowsContainer)).GrowHeight().As(RowsScroll),
                          Row(Spacer(), IconButton(MoveUpBtn, "arrow_upward"),
                              IconButton(MoveDownBtn, "arrow_downward"), IconButton(DeleteBtn, "delete"))
                              .As(EditButtons))
                .Named("OrdersList")
                .Stretched());
    // There is no view-model yet, so the refresh inside returns early and this only hides the
    // buttons.
    ShowEditButtons(false);
}

void OrdersListPanel::Init(LiveVM& vm) {
    _vm = &vm;
    BuildingTurnState& building = vm.BuildingTurn();
    MoveUpBtn->Clicked.Add([&building] { building.MoveSelectedOrdersUp(); });
    MoveDownBtn->Clicked.Add([&building] { building.MoveSelectedOrdersDown(); });
    DeleteBtn->Clicked.Add([&building] { building.DeleteSelectedOrders(); });
    ClickEventTrigger& beside = Owner().Add<ClickEventTrigger>([this] { EmptyAreaClicked(); });
    // The trigger's own sound is off because EmptyAreaClicked plays the tick itself, and only when
    // something was deselected.
    beside.PlayTickSound = false;
}

void OrdersListPanel::EmptyAreaClicked() {
    LoggingVM::Log("OrdersList", "OnPointerClick");
    if (_vm && !_vm->IsDisposed() && _vm->OrdersList().DeselectAll(true)) {
        Audio::PlayButtonTick("OrdersList.OnPointerClick");
    }
}

void OrdersListPanel::ShowEditButtons(bool shown) {
    _editButtonsShown = shown;
    EditButtons->SetActive(shown);
    RefreshEditButtons();
}

// Counts the rows drawn, not the list: five orders of which two are concealed give 3, and a list
// presented with its orders hidden gives 0.
std::size_t OrdersListPanel::RowCount() const {
    return static_cast<std::size_t>(
        std::ranges::count_if(_rows, [](const Shown& each) { return !each.Row->Concealed(); }));
}

void OrdersListPanel::PresentList(const OrderRows& rows, bool showOrders) {
    _list = rows;
    _showOrders = showOrders;
    Rebuild();
}

void OrdersListPanel::ItemInsertedAt(int index, const OrderRow& row) {
    // An index outside the list is pulled to its nearest end: with four orders, 9 appends and -1
    // puts the row at the front.
    _list.insert(_list.begin() + std::clamp<int>(index, 0, static_cast<int>(_list.size())), row);
    Rebuild();
    RefreshOpenPanel();
}

void OrdersListPanel::ItemRemovedAt(int index) {
    // An index out of range removes nothing, but the rows are still remade from the list as it
    // stands.
    if (index >= 0 && index < static_cast<int>(_list.size())) {
        _list.erase(_list.begin() + index);
    }
    Rebuild();
    RefreshOpenPanel();
}

void OrdersListPanel::ItemsSwapped(int lowerIndex, int higherIndex) {
    const int size = static_cast<int>(_list.size());
    if (lowerIndex >= 0 && higherIndex >= 0 && lowerIndex < size && higherIndex < size) {
        std::swap(_list[lowerIndex], _list[higherIndex]);
    }
    Rebuild();
    RefreshOpenPanel();
}

void OrdersListPanel::RefreshOpenPanel() {
    if (_panel) {
        _panel->RefreshButtons();
    }
}

void OrdersListPanel::Rebuild() {
    // Rows are made afresh: the view-model's rows may be disposed inside their own callbacks, so none is kept
    // beyond the list that was last presented.
    _rows.clear();
    ReplaceChildren(*RowsContainer, {});
    for (const OrderRow& row : _list) {
        // Skipped entries make _rows shorter than _list, so an index into one does not fit the
        // other. That is why rows are looked up by their order and not by position.
        if (!_showOrders || !row) {
            continue;
        }
        // This reference holds only until the next emplace_back, which may move the elements. The
        // handlers below therefore capture the order and never the Shown.
        Shown& shown = _rows.emplace_back(Shown{.Row = row});
        Row(Swatch(shown.Swatch), Caption(shown.Text, "").Share(), Glyph(shown.Icon, "", Theme::kIconSize))
            .Padding(Theme::kItemGap, Theme::kTightGap)
            .Clickable(shown.Button)
            .Named("Order " + row->TextDescription())
            .AddTo(*RowsContainer);
        // The weak pointer keeps the button from prolonging the order's life; a click after the
        // order has gone does nothing.
        shown.Button->Clicked.Add([this, weak = std::weak_ptr(row)] {
            if (const OrderRow clicked = weak.lock(); clicked && _vm) {
                RowClicked(clicked);
            }
        });
        row->Changed.Add(*this, [this, weak = std::weak_ptr(row)] {
            for (Shown& each : _rows) {
                if (each.Row == weak.lock()) {
                    Paint(each);
                }
            }
            RefreshCount();
            RefreshEditButtons();
        });
        Paint(shown);
    }
    RefreshCount();
    RefreshEditButtons();
}

void OrdersListPanel::RefreshCount() {
    const std::size_t shown = RowCount();
    EmptyLabel->SetActive(shown == 0);
    CountLabel->SetText(shown == 0 ? std::string() : std::to_string(shown));
}

void OrdersListPanel::Paint(Shown& shown) {
    if (!shown.Button) {
        return;
    }
    // A replay conceals the orders that it has not reached yet.
    shown.Button->Owner().SetActive(!shown.Row->Concealed());
    shown.Text->SetText(RichTextUtility::Literal(shown.Row->TextDescription()));
    shown.Button->Owner().SetName("Order " + shown.Row->TextDescription());
    shown.Button->SetSelected(shown.Row->Selected());
    // What the row leaves unsaid, such as how an attack went or whose order it is, for a pointer that rests on it.
    // Each detail begins a line of its own after the order's text, which the hint does not repeat.
    std::string details = shown.Row->GetToolTip().value_or("");
    // Drops the line breaks in front, so "\nA\nB" becomes "A\nB". Text made only of line breaks is
    // erased whole, since the search then returns npos.
    details.erase(0, details.find_first_not_of('\n'));
    Utility::SetTooltip(shown.Button->Owner(), RichTextUtility::Literal(details));
    // The kind of order at a glance: a deployment, a move, or a card.
    switch (shown.Row->Icon()) {
        case OrdersListItemIcon::Deploy: shown.Icon->SetName("add_circle_outline"); break;
        case OrdersListItemIcon::AttackTransfer: shown.Icon->SetName("arrow_forward"); break;
        case OrdersListItemIcon::Card: shown.Icon->SetName("style"); break;
        case OrdersListItemIcon::None: shown.Icon->SetName(""); break;
    }
    shown.Icon->SetColor(Theme::kMutedText);
    // An order without a colour gets the muted text colour, so a swatch never keeps an earlier
    // one.
    const std::optional<GameColor> color = shown.Row->Color();
    // The player's colour as the map draws it, lifted off the dark where a deep one would sink into it.
    (color ? Utility::ColorOrGameColor(*color) : Utility::ColorOrGameColor(Theme::kMutedText)).Apply(*shown.Swatch);
}

void OrdersListPanel::ScrollToEnsureItemInView(const OrderRow& row, bool onlyScrollIfOffScreen) {
    ScrollView* scroller = RowsScroll->GetInChildren<ScrollView>();
    for (const Shown& each : _rows) {
        if (each.Row == row && each.Button && scroller) {
            // The rows may have been made a moment ago, and their positions mean nothing until a
            // layout pass has placed them.
            ForceLayoutPass();
            Utility::ScrollItemIntoCenter(_scrollToItemTween, each.Button->Owner(), *scroller, onlyScrollIfOffScreen);
        }
    }
}

void OrdersListPanel::OpenOrderManipPanel(const OrderRow& row) {
    // The old panel closes before the row is looked up, so a request for a row that is not drawn
    // still leaves no panel open.
    CloseOrderManipPanelIfOpen();
    Shown* shown = nullptr;
    for (Shown& each : _rows) {
        if (each.Row == row) {
            shown = &each;
        }
    }
    if (!_vm || !shown || !shown->Button) {
        return;
    }
    if (!_vm->IsIn(LiveStateKind::BuildingTurn)) {
        return BeginDoubleClick(row);
    }
    ShowPanel(*shown);
}

void OrdersListPanel::RowClicked(const OrderRow& row) {
    const std::string text = row->TextDescription();
    LoggingVM::Log("OrdersListItem", "OnPointerClick ({})", text);
    const ModifierKeys keys{.Ctrl = Utility::CtrlDown(), .Shift = Utility::ShiftDown()};
    // The second click of a double click opens the panel and does nothing else; with Ctrl or Shift held it is a
    // click that selects, like any other.
    if (_doubleClickRow.lock() == row && !keys.Ctrl && !keys.Shift) {
        LoggingVM::Log("OrdersListItem", "Double click detected ({})", text);
        _doubleClickRow.reset();
        for (Shown& each : _rows) {
            if (each.Row == row && each.Button) {
                CloseOrderManipPanelIfOpen();
                ShowPanel(each);
                break;
            }
        }
        return;
    }
    _vm->OrdersList().ItemClicked(row, keys);
}

void OrdersListPanel::ShowPanel(Shown& shown) {
    // Beside the row, on the map's side of the list, or below it where there is no room beside it.
    OrderPanel& panel = MakeDialog<OrderPanel>(GenericContainerOf(_vm->Stack), _vm->Stack, *_vm, shown.Row);
    const Rect at = shown.Button->Owner().RectTransform().ScreenRect();
    // The height on screen over the height in interface units gives the scale, which turns the
    // panel's width into screen units. A row 40 high drawn at 60 has a scale of 1.5, so the panel
    // needs 480: a row at X 500 leaves 492 and the panel goes beside it, while one at 480 leaves
    // 472 and it goes below. The gap of 8 is not scaled.
    if (at.X - 8 >= OrderPanel::kWidth * at.Height / std::max(1.f, shown.Button->Owner().RectTransform().Height())) {
        panel.PlaceAt({at.X - 8, at.Y + at.Height / 2}, {1.f, 0.5f});
    } else {
        panel.PlaceAt({at.X + at.Width / 2, at.Y - 8}, {0.5f, 1.f});
    }
    panel.StartDialog();
    _panel = panel;
}

void OrdersListPanel::BeginDoubleClick(const OrderRow& row) {
    _doubleClickRow = row;
    // A monotonic clock, so setting the system time cannot stretch or cut the wait.
    _doubleClickStart = TimeZk::Monotonic().TotalSeconds();
    _doubleClickAt = engine::Input().MousePosition();
    // Time and distance are tested only when the interval fires, not in RowClicked. A second click
    // therefore counts until a check has dropped the row, which can be slightly past the limit.
    PmqExtenz::StartInterval(*this, 0.1, [this] { return DoubleClickInterval(); });
}

// Returns true while the second click is still awaited, and false once the attempt is over.
bool OrdersListPanel::DoubleClickInterval() {
    const std::shared_ptr<OrdersListItemVM> row = _doubleClickRow.lock();
    // Nothing is left to wait for: the second click has come and cleared the row, or the order
    // itself has gone.
    if (!row) {
        return false;
    }
    // The second click is to come soon, and near the first: 30 of the interface's units.
    const float perUnit = RectTransform().ScreenRect().Width / std::max(1.f, RectTransform().Width());
    const float moved = glm::distance(engine::Input().MousePosition(), _doubleClickAt) / std::max(perUnit, 1e-3f);
    if (moved <= kDoubleClickReach && TimeZk::Monotonic().TotalSeconds() - _doubleClickStart <= kDoubleClickSeconds) {
        return true;
    }
    LoggingVM::Log("OrdersListItem", "Aborting double click ({})", row->TextDescription());
    _doubleClickRow.reset();
    return false;
}

void OrdersListPanel::CloseOrderManipPanelIfOpen() {
    // The member is emptied before the dialog closes, so anything that closing sets off already
    // finds no open panel here.
    if (const engine::Handle<OrderPanel> panel = std::exchange(_panel, {})) {
        panel->CloseDialog();
    }
}

void OrdersListPanel::RefreshEditButtons() {
    // ShowEditButtons activates the buttons before it refreshes them, or this test would leave
    // them stale.
    if (!_vm || !EditButtons->IsActiveInHierarchy()) {
        return;
    }
    const BuildingTurnState& building = _vm->BuildingTurn();
    // Deleting needs a selected row among those drawn as well as the view-model's consent; the two
    // move tests already ask about the selection.
    const bool any = std::ranges::any_of(_rows, [](const Shown& shown) { return shown.Row->Selected(); });
    MoveUpBtn->SetInteractable(building.CanMoveSelectedOrdersUp());
    MoveDownBtn->SetInteractable(building.CanMoveSelectedOrdersDown());
    DeleteBtn->SetInteractable(any && _vm->CanDeleteOrders());
}

}  // namespace quorvel
