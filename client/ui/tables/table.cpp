/*
 * Builds tables whose header cells set the widths of the columns and the order of the rows.
 * TableOf joins the header, the body and a layer of lines, and CheckInit then collects the header
 * cells into Columns. A header cell's index there must match the index of its cells in the rows,
 * since sizing and sorting both pair them by position. Widths flow from the laid-out header to the
 * rows and lines, at once while a grip is held, or through a timer when a header cell is resized.
 * A click travels from the header cell to SortClicked, which stores column and direction for
 * ApplySort to reorder the body's children.
 */
#include "client/ui/tables/table.hpp"

#include <algorithm>
#include <cmath>

#include "client/platform/application/device.hpp"
#include "client/ui/navigation/event_utility.hpp"
#include "client/ui/navigation/shell_hooks.hpp"
#include "client/ui/utility/placement.hpp"
#include "engine/canvas/graphic.hpp"
#include "engine/canvas/label.hpp"
#include "engine/layout/layout_element.hpp"
#include "engine/layout/layout_pass.hpp"
#include "engine/layout/linear_layout_group.hpp"
#include "engine/platform/window.hpp"
#include "engine/ui/ui.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/foundation/numbers/numeric.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/model/game/game_player.hpp"

namespace quorvel {

using namespace engine;

namespace {

/// The bar beside a team's players: a mark of the group, not a column of its own.
constexpr float kBracketWidth = 4;

constexpr float kGripWidth = 8;
// The header and the lines start with the same gap, and the rows copy theirs from the header
// through Spacing, so the columns line up.
constexpr float kColumnGap = Theme::kGroupGap;

// Looks for a label on the cell itself first and then among its children, so a comparison works on
// a bare label as well as on a cell that wraps one.
const std::string& TextOf(const Object& cell) {
    const Label* label = cell.Get<Label>() ? cell.Get<Label>() : cell.GetInChildren<Label>();
    // Static because the function returns a reference, which must outlive the call.
    static const std::string kNone;
    return label ? label->Text() : kNone;
}

}  // namespace

// Needs TableObject, which BuildColumns sets through Init. OnClick and OnResized test it first,
// and a grip gets its cell only after it is set.
Table& TableHeaderCell::OwningTable() const {
    return TableObject->Require<Table>();
}

void TableHeaderCell::Init(Table& table) {
    TableObject = table.Owner();
    if (TableResizeArea* grip = ResizeArea.Get()) {
        grip->Init(*this);
    }
}

// Besides the sorting, this sets the least width that a drag can reach. Cells made by TableHeader
// go through InitSort alone and keep the default of 100.
void TableHeaderCell::Init(float minWidth, bool sortAscendingByDefault, CellComparison sortFuncOpt) {
    MinimumWidth = minWidth;
    InitSort(sortAscendingByDefault, std::move(sortFuncOpt));
}

void TableHeaderCell::InitSort(bool sortAscendingByDefault, CellComparison sortFuncOpt) {
    SortAscendingByDefault = sortAscendingByDefault;
    SortCompareOpt = std::move(sortFuncOpt);
}

// An empty value hides the arrow, true shows it pointing up and false pointing down.
void TableHeaderCell::SetSortIcon(std::optional<bool> sortedAscendingOpt) {
    Icon* arrow = SortingImage.Get();
    if (!arrow) {
        return;
    }
    arrow->Owner().SetActive(sortedAscendingOpt.has_value());
    if (sortedAscendingOpt) {
        arrow->SetName(*sortedAscendingOpt ? "arrow_upward" : "arrow_downward");
    }
}

void TableHeaderCell::OnClick(const PointerEvent&) {
    if (!SortCompareOpt || !TableObject || !EventUtility::ShouldRespondToEvent(Owner())) {
        return;
    }
    OwningTable().SortClicked(*this);
    Shell().ButtonTick.Raise("TableHeaderCell");
}

std::optional<CursorShape> TableHeaderCell::CursorAt(Vector2) const {
    return SortCompareOpt ? std::optional(CursorShape::Hand) : std::nullopt;
}

// Goes through the delayed update, since several header cells can change size in one layout pass.
void TableHeaderCell::OnResized() {
    if (TableObject) {
        OwningTable().InvalidateSizes();
    }
}

// The order of rowData becomes the order of the row's children, which Resize and ApplySort read as
// column numbers.
void TableRow::Init(std::string id, const std::vector<Node>& rowData) {
    RowID = std::move(id);
    Owner().GetOrAdd<HorizontalLayoutGroup>().SetChildAlignment(Alignment::MiddleLeft);
    for (const Node& cell : rowData) {
        cell.AddTo(Owner());
    }
}

void TableRow::Resize(const std::vector<float>& columnSizes, float horizontalSpacing) {
    Owner().Require<HorizontalLayoutGroup>().SetSpacing(horizontalSpacing);
    const std::vector<Object*> cells = Owner().Children();
    // Stops at the shorter list: cells beyond the last column keep their own width, and a row with
    // too few cells is accepted.
    for (std::size_t i = 0; i < columnSizes.size() && i < cells.size(); ++i) {
        cells[i]->GetOrAdd<LayoutElement>().SetFixed(kHorizontal, columnSizes[i]);
    }
}

void TableResizeArea::Init(TableHeaderCell& col) {
    // BuildColumns runs again on every Rebuild and initialises the same grips again; the first
    // cell stays.
    if (_col) {
        return;
    }
    _col = col;
}

bool TableResizeArea::OnPointerDown(const PointerEvent&) {
    if (!_col) {
        return false;
    }
    _resizing = true;
    UpdateSize();
    return true;
}

// Follows the pointer from the press on, even before a drag has begun. OnPointerUp leaves
// _resizing set while a drag is under way, and OnEndDrag then clears it.
void TableResizeArea::Update() {
    if (_resizing && _col) {
        UpdateSize();
    }
}

std::optional<CursorShape> TableResizeArea::CursorAt(Vector2) const {
    if (Utility::IsMobile()) {
        return std::nullopt;
    }
    return CursorShape::ResizeHorizontal;
}

void TableResizeArea::UpdateSize() {
    Object& cell = _col->Owner();
    const float width = cell.RectTransform().Width();
    const float pointer = Utility::LocalMousePosition(cell).x;
    // With the pointer measured from the cell's middle, adding half the width gives its distance
    // from the left edge. At width 120 and pointer 75.6 that is 135.6, cut to 135; a result of 80
    // would be raised to a MinimumWidth of 100.
    const float wanted = std::max(std::trunc(width / 2 + pointer), _col->MinimumWidth);
    // While the pointer rests, Update still calls this, and returning here spares a layout pass.
    if (wanted == width) {
        return;
    }
    LayoutElement& element = cell.GetOrAdd<LayoutElement>();
    // Minimum, preferred and maximum are all set to the same value, so that the header's layout
    // group can neither squeeze nor stretch the cell.
    element.SetMin(kHorizontal, wanted);
    element.SetPreferred(kHorizontal, wanted);
    element.SetMax(kHorizontal, wanted);
    // The layout has to run first: ForceUpdateSizes reads the header's laid-out widths and would
    // otherwise hand the old ones to the rows.
    ForceLayoutPass();
    _col->OwningTable().ForceUpdateSizes();
}

void Table::CheckInit() {
    if (!_built) {
        BuildColumns();
    }
}

void Table::RefreshColumns() {
    BuildColumns();
}

// Children of the header without a TableHeaderCell are passed over and get no column number. The
// lines are made anew because their count depends on the columns.
void Table::BuildColumns() {
    Columns.clear();
    for (Object* child : HeaderRow->Children()) {
        if (TableHeaderCell* cell = child->Get<TableHeaderCell>()) {
            Columns.emplace_back(*cell);
            cell->Init(*this);
        }
    }
    VerticalLinesContainer->DestroyChildren();
    // One line for each gap, so four columns get three lines, and one column or none gets no line.
    for (int i = 0; i + 1 < std::ssize(Columns); ++i) {
        Object& container = Object::CreateUi(fmt::format("VerticalLineContainer_{}", i), &*VerticalLinesContainer);
        Object& line = Object::CreateUi(fmt::format("VerticalLine_{}", i), &container);
        line.Add<Panel>(PanelStyle{.Fill = Theme::kBorder});
        // The container takes the width of column i in SizeVerticalLines. The line is left out of
        // the layout and pinned to the container's right edge, then moved half the spacing
        // outward, into the middle of the gap: 6 for a spacing of 12.
        line.Add<LayoutElement>().SetIgnoreLayout(true);
        line.RectTransform().SetAnchors({1, 0}, {1, 1});
        line.RectTransform().SetSizeDelta({1, 0});
        line.RectTransform().SetAnchoredPosition({Spacing() / 2, 0});
    }
    _built = true;
}

float Table::Spacing() const {
    return HeaderRow->Require<HorizontalLayoutGroup>().Settings().Spacing;
}

std::vector<float> Table::ColumnSizes() const {
    std::vector<float> sizes;
    for (const auto& column : Columns) {
        // A header cell that is gone counts as 0 instead of being skipped, which keeps the later
        // widths at their own index.
        sizes.push_back(column ? column->RectTransform().Width() : 0);
    }
    return sizes;
}

void Table::SizeVerticalLines(const std::vector<float>& sizes) {
    const std::vector<Object*> lines = VerticalLinesContainer->Children();
    for (std::size_t i = 0; i < lines.size() && i < sizes.size(); ++i) {
        lines[i]->GetOrAdd<LayoutElement>().SetFixed(kHorizontal, sizes[i]);
        // Set again here because the header's spacing may have changed since the line was made.
        lines[i]->Child(0).RectTransform().SetAnchoredPosition({Spacing() / 2, 0});
    }
    VerticalLinesContainer->Require<HorizontalLayoutGroup>().SetSpacing(Spacing());
    ForceLayoutPass();
}

void Table::Rebuild(const Dictionary<std::string, std::vector<Node>>& allData) {
    // Settles the header before ColumnSizes reads its widths below.
    ForceLayoutPass();
    Body->DestroyChildren();
    BuildColumns();
    const std::vector<float> sizes = ColumnSizes();
    for (const auto& [id, cells] : allData) {
        auto& row = Object::CreateUi("Row " + id, &*Body).Add<TableRow>();
        row.Init(id, cells);
        row.Resize(sizes, Spacing());
    }
    SizeVerticalLines(sizes);
    _sizesDirty = false;
    // Comes last, since the new rows stand in the order in which allData was walked.
    ApplySort();
}

void Table::AddRow(const std::string& id, const std::vector<Node>& cells) {
    CheckInit();
    const std::vector<TableRow*> rows = Rows();
    // An id may appear once only, because RemoveRow stops at the first row that matches.
    Assert::Fatal(std::ranges::none_of(rows, [&](const TableRow* row) { return row->RowID == id; }));
    auto& row = Object::CreateUi("Row " + id, &*Body).Add<TableRow>();
    row.Init(id, cells);
    row.Resize(ColumnSizes(), Spacing());
}

void Table::RemoveRow(const std::string& rowID) {
    for (TableRow* row : Rows()) {
        if (row->RowID == rowID) {
            row->Owner().Destroy();
            return;
        }
    }
}

// The rows come in the order of the body's children, which is the order shown. Other children are
// left out.
std::vector<TableRow*> Table::Rows() const {
    std::vector<TableRow*> rows;
    for (Object* child : Body->Children()) {
        if (TableRow* row = child->Get<TableRow>()) {
            rows.push_back(row);
        }
    }
    return rows;
}

void Table::SortClicked(TableHeaderCell& header) {
    // OnClick has already turned away headers without a comparison. A direct caller must do the
    // same, and must pass a header of this table, as ApplySort needs its index.
    Assert::Fatal(header.SortCompareOpt != nullptr, "SortCompareOpt is null");
    Assert::Fatal(std::ranges::any_of(Columns, [&](const auto& column) { return column.Get() == &header; }));
    // A second click on the same header flips the direction; another header starts at its own
    // default. With a descending default, the clicks give descending, ascending, descending.
    if (_sortedByOpt.Get() == &header) {
        _sortedAscending = !_sortedAscending;
    } else {
        _sortedAscending = header.SortAscendingByDefault;
        if (TableHeaderCell* before = _sortedByOpt.Get()) {
            before->SetSortIcon(std::nullopt);
        }
    }
    _sortedByOpt = header;
    header.SetSortIcon(_sortedAscending);
    ApplySort();
}

void Table::ApplySort() {
    TableHeaderCell* sorted = _sortedByOpt.Get();
    if (!sorted) {
        return;
    }
    const auto column = std::ranges::find_if(Columns, [&](const auto& each) { return each.Get() == sorted; });
    const auto k = static_cast<int>(column - Columns.begin());
    std::vector<TableRow*> rows = Rows();
    const CellComparison& compare = sorted->SortCompareOpt;
    // Stable, so rows that compare equal keep their present order: sorting by name and then by
    // score leaves equal scores in name order. Descending tests for a positive result instead of
    // reversing the list, so ties keep their order there too.
    std::ranges::stable_sort(rows, [&](const TableRow* a, const TableRow* b) {
        if (a->Owner().ChildCount() <= k || b->Owner().ChildCount() <= k) {
            return false;
        }
        const int order = compare(a->Owner().Child(k), b->Owner().Child(k));
        return _sortedAscending ? order < 0 : order > 0;
    });
    // Places the rows from the front, so each index is filled after the ones before it are final.
    for (int i = 0; i < std::ssize(rows); ++i) {
        rows[static_cast<std::size_t>(i)]->Owner().SetSiblingIndex(i);
    }
}

void Table::InvalidateSizes() {
    // Before the columns are built there is nothing to size, and when the flag is set a timer is
    // already waiting.
    if (!_built || _sizesDirty) {
        return;
    }
    _sizesDirty = true;
    TimerVM::Delay("Table", 1, Bind([this] {
                       // Cleared before the update, whose layout pass may resize header cells
                       // again; that change can then schedule its own update.
                       _sizesDirty = false;
                       ForceUpdateSizes();
                   }));
}

void Table::ForceUpdateSizes() {
    LoggingVM::Log("Table", "ForceUpdateSizes start");
    const std::vector<float> sizes = ColumnSizes();
    for (TableRow* row : Rows()) {
        row->Resize(sizes, Spacing());
    }
    SizeVerticalLines(sizes);
    LoggingVM::Log("Table", "ForceUpdateSizes end");
}

int Table::SortTMPInts(const Object& a, const Object& b) {
    // Text that is not a whole number counts as 0 and sorts among the zeros.
    const int first = SharedUtility::TryParseInt(TextOf(a)).value_or(0);
    const int second = SharedUtility::TryParseInt(TextOf(b)).value_or(0);
    // Compared, not subtracted: 2000000000 minus -2000000000 would overflow an int.
    return first < second ? -1 : first > second ? 1 : 0;
}

int Table::SortTMPStrings(const Object& a, const Object& b) {
    return SharedUtility::CompareStrings(TextOf(a), TextOf(b), false);
}

// Stricter than SortTMPInts: a cell whose text does not parse is a fatal error, so use it only for
// columns where every cell holds a number.
int Table::SortTMPLargeNumbers(const Object& a, const Object& b) {
    const auto parse = [](const Object& cell) {
        const auto number = LargeNumberFormatter::TryParse(TextOf(cell));
        Assert::Fatal(number.has_value(), "Large number did not parse");
        return *number;
    };
    return SharedUtility::CompareDoubles(parse(a), parse(b));
}

void TeamRow::Build() {
    Content(Row(Column(Blank("Bracket").Stretched().Background(Theme::kAccent).Radius(Theme::kSmallRadius))
                    .As(TeamBracketContainer)
                    .Width(kBracketWidth)
                    .Hug()
                    .PlaceVertically(Placement::Stretch),
                Column(Subheading(TeamNameLabel), Column().Gap(Theme::kItemGap).As(PlayerRows)).Grow())
                .Gap(Theme::kItemGap));
}

TeamRow& TeamRow::Init(TeamIDType teamID) {
    if (teamID != NoTeam) {
        TeamNameLabel->SetText(GamePlayer::TeamName(teamID));
    } else if (Utility::IsMobile()) {
        TeamBracketContainer->SetActive(false);
    } else {
        // Only the bar goes; its container stays and holds the bracket's width, so these players
        // line up with those of the teams.
        TeamBracketContainer->DestroyChildren();
    }
    TeamNameLabel->Owner().SetActive(teamID != NoTeam);
    return *this;
}

Node TableHeader(Out<TableHeaderCell> member, std::string text, float width, CellComparison sortFuncOpt,
                 bool sortAscendingByDefault) {
    IconRef arrow;
    const Node cell = Row(Line(std::move(text)).Bold().Grow(), Glyph(arrow, "arrow_upward", Theme::kIconSize - 4))
                          .Gap(Theme::kTightGap)
                          .Width(width)
                          .Named("HeaderCell");
    auto& header = cell.Get().Add<TableHeaderCell>();
    header.SortingImage = arrow;
    // Must follow the assignment of SortingImage, as SetSortIcon does nothing without one and the
    // arrow would show before any sort.
    header.SetSortIcon(std::nullopt);
    header.InitSort(sortAscendingByDefault, std::move(sortFuncOpt));

    Object& grip = Object::CreateUi("ResizeArea", &cell.Get());
    // Otherwise the grip would be laid out as a third item beside the text and the arrow.
    grip.Add<LayoutElement>().SetIgnoreLayout(true);
    grip.RectTransform().SetAnchors({1, 0}, {1, 1});
    grip.RectTransform().SetPivot({1, 0.5f});
    grip.RectTransform().SetSizeDelta({kGripWidth, 0});
    // The pivot is on the grip's right side, so moving it by half its width centres it on the
    // cell's edge, 4 units to either side.
    grip.RectTransform().SetAnchoredPosition({kGripWidth / 2, 0});
    header.ResizeArea = grip.Add<TableResizeArea>();
    member.Fill(header);
    return cell;
}

Node TableOf(Out<Table> member, const std::vector<Node>& headerCells) {
    const GroupSettings across{.Spacing = kColumnGap, .ChildAlignment = Alignment::MiddleLeft};
    const Node header = Append(Blank("HeaderRow").With<HorizontalLayoutGroup>(across),
                               {Each(headerCells, [](const Node& cell) { return cell; })})
                            .Padding(0, Theme::kItemGap);
    const Node body = Blank("Body").With<VerticalLayoutGroup>(GroupSettings{.Spacing = Theme::kItemGap});
    const Node lines =
        Blank("VerticalLines").With<HorizontalLayoutGroup>(GroupSettings{.Spacing = kColumnGap, .ExpandHeight = true});
    // Room below the rows for the bar of a scroll view that the table may be in.
    const Node table =
        Column(header, Divider(), body).Gap(Theme::kItemGap).Padding({0, 0, 0, Theme::kItemGap}).Named("Table");
    // Kept out of the column above and stretched over the table, so that the lines run through
    // header and body.
    lines.Stretched().AddTo(table.Get());
    auto& component = table.Get().Add<Table>();
    component.HeaderRow = header.Get();
    component.Body = body.Get();
    component.VerticalLinesContainer = lines.Get();
    // Needs the header and the lines container, so it follows the assignments above.
    component.CheckInit();
    member.Fill(component);
    return table;
}

Node TableCell(std::string text) {
    return Line(std::move(text)).Named("Cell");
}

}  // namespace quorvel
