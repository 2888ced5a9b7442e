#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/input/input_handler.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/view.hpp"
#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/ids.hpp"

namespace quorvel {

class Table;
class TableResizeArea;

/// Compares two cells of one column: negative, zero or positive.
using CellComparison = std::function<int(const engine::Object&, const engine::Object&)>;

/// A cell of a table's header: clicking it sorts the rows by its column, if it has a comparison, and dragging its
/// right edge sets the column's width.
class TableHeaderCell final : public engine::InputHandler {
public:
    engine::IconRef SortingImage;
    engine::Handle<TableResizeArea> ResizeArea;
    bool SortAscendingByDefault = true;
    CellComparison SortCompareOpt;
    engine::Handle<engine::Object> TableObject;
    float MinimumWidth = 100;

    Table& OwningTable() const;
    void Init(Table& table);
    void Init(float minWidth, bool sortAscendingByDefault, CellComparison sortFuncOpt);
    void InitSort(bool sortAscendingByDefault, CellComparison sortFuncOpt);
    void SetSortIcon(std::optional<bool> sortedAscendingOpt);

    bool OnPointerDown(const engine::PointerEvent&) override { return SortCompareOpt != nullptr; }
    void OnClick(const engine::PointerEvent&) override;
    std::optional<engine::CursorShape> CursorAt(engine::Vector2) const override;

private:
    void OnResized() override;
};

/// One row of a table's body, its cells side by side at their columns' widths.
class TableRow final : public engine::Component {
public:
    std::string RowID;

    void Init(std::string id, const std::vector<engine::Node>& rowData);
    void Resize(const std::vector<float>& columnSizes, float horizontalSpacing);
};

/// The grip on a header cell's edge.
class TableResizeArea final : public engine::InputHandler {
public:
    void Init(TableHeaderCell& col);
    void UpdateSize();

    bool OnPointerDown(const engine::PointerEvent&) override;
    void OnPointerUp(const engine::PointerEvent&) override { _resizing = _dragging; }
    // A drag of the grip is its own, and never scrolls the table.
    bool OnBeginDrag(const engine::PointerEvent&) override { return _dragging = _col.Get() != nullptr; }
    void OnDrag(const engine::PointerEvent&) override { UpdateSize(); }
    void OnEndDrag(const engine::PointerEvent&) override { _resizing = _dragging = false; }
    std::optional<engine::CursorShape> CursorAt(engine::Vector2) const override;

private:
    void Update() override;

    engine::Handle<TableHeaderCell> _col;
    bool _resizing = false;
    bool _dragging = false;
};

/// A table whose rows can be sorted by a click on a column's header, with lines between the columns.
class Table final : public engine::Component {
public:
    engine::ObjectRef HeaderRow;
    engine::ObjectRef Body;
    engine::ObjectRef VerticalLinesContainer;
    std::vector<engine::Handle<TableHeaderCell>> Columns;

    void CheckInit();
    void RefreshColumns();
    /// Replaces every row: each id with its cells in column order. The sort in effect is kept.
    void Rebuild(const Dictionary<std::string, std::vector<engine::Node>>& allData);
    /// At the end, whatever the sort.
    void AddRow(const std::string& id, const std::vector<engine::Node>& cells);
    void RemoveRow(const std::string& rowID);
    std::vector<TableRow*> Rows() const;

    void SortClicked(TableHeaderCell& header);
    void ApplySort();
    /// Many changes in one frame lead to one update.
    void InvalidateSizes();
    void ForceUpdateSizes();

    TableHeaderCell* SortedByOpt() const { return _sortedByOpt.Get(); }
    bool SortedAscending() const { return _sortedAscending; }

    // Comparisons of the texts of two cells.
    static int SortTMPInts(const engine::Object& a, const engine::Object& b);
    static int SortTMPStrings(const engine::Object& a, const engine::Object& b);
    static int SortTMPLargeNumbers(const engine::Object& a, const engine::Object& b);

private:
    void BuildColumns();
    std::vector<float> ColumnSizes() const;
    float Spacing() const;
    void SizeVerticalLines(const std::vector<float>& sizes);

    bool _built = false;
    bool _sizesDirty = false;
    engine::Handle<TableHeaderCell> _sortedByOpt;
    bool _sortedAscending = true;
};

/// The heading of one team in a table of players: a bracket that groups the team's rows, and its name.
class TeamRow final : public engine::View {
public:
    engine::ObjectRef TeamBracketContainer;
    engine::LabelRef TeamNameLabel;
    /// Where the callers put the team's players.
    engine::ObjectRef PlayerRows;

    /// For no team there is no name, and no bracket: hidden on a phone, empty elsewhere.
    TeamRow& Init(TeamIDType teamID);

private:
    void Build() override;
};

/// A header cell with its text, its arrow and its grip, `width` wide.
engine::Node TableHeader(engine::Out<TableHeaderCell> member, std::string text, float width,
                         CellComparison sortFuncOpt = {}, bool sortAscendingByDefault = true);
/// A table with these header cells, its body empty until `Rebuild`.
engine::Node TableOf(engine::Out<Table> member, const std::vector<engine::Node>& headerCells);
/// A cell of text for a row, as wide as its column.
engine::Node TableCell(std::string text);

}  // namespace quorvel
