/*
 * Turns the list of tech templates into a drawn grid. Build clears the container, has Arrange work
 * out one cell and at most one connecting bar per template, sizes the container to hold the grid,
 * then creates the bars and after them the cells. Arrange is a single pass in list order, so a
 * parent has to come before its children. Positions are measured from the container's top left
 * corner with y upwards, so lower rows have more negative y.
 */
#include "client/idle/tabs/tech_tree/kelv_tech_tree_builder.hpp"

#include <algorithm>
#include <stdexcept>

#include "client/ui/utility/assets.hpp"
#include "engine/ui/ui.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/idle/techs/kelv_tech.hpp"

namespace quorvel {

using namespace engine;

KelvTechTreeBuilder::Line KelvTechTreeBuilder::MakeLine(int fromRow, int fromCol, int toRow, int toCol) {
    // Bars run only to the right or downwards; a reversed pair would give a negative size.
    Assert::Fatal(toRow >= fromRow && toCol >= fromCol);
    // The centre lies halfway between the two cell centres, and each side is their distance plus
    // the thickness, so a straight bar still has a visible width. From row 0, column 0 to row 0,
    // column 2, with a pitch of 67: CenterX is 1 * 67 + 35 = 102, CenterY -35, SizeX 134 + 1.6 =
    // 135.6 and SizeY 1.6.
    return {
        .CenterX = (static_cast<float>(toCol - fromCol) * 0.5f + static_cast<float>(fromCol)) * Pitch + OffsetX,
        .CenterY = -OffsetY - (static_cast<float>(toRow - fromRow) * 0.5f + static_cast<float>(fromRow)) * Pitch,
        .SizeX = static_cast<float>(toCol - fromCol) * Pitch + LineThickness,
        .SizeY = static_cast<float>(toRow - fromRow) * Pitch + LineThickness,
    };
}

KelvTechTreeBuilder::Layout KelvTechTreeBuilder::Arrange(const std::vector<KelvTechTemplate>& templates) {
    Layout layout;
    Dictionary<std::string, Placement> placed;
    HashSet<std::string> used;
    auto place = [&](const KelvTechTemplate& t, int row) {
        // The underscore keeps the keys apart: row 1, column 11 is "1_11" and row 11, column 1 is
        // "11_1", which would both be "111" without it.
        Assert::Fatal(used.insert(std::to_string(row) + "_" + std::to_string(t.ColumnIndex)).second,
                      "Item already existed");
        if (placed.contains(t.Name)) {
            throw std::runtime_error("Two techs are named " + t.Name);
        }
        placed[t.Name] = {t.Name, t.ColumnIndex, row};
        layout.Cells.push_back(placed[t.Name]);
        layout.Columns = std::max(layout.Columns, t.ColumnIndex + 1);
        layout.Rows = std::max(layout.Rows, row + 1);
    };
    for (std::size_t i = 0; i < templates.size(); ++i) {
        const KelvTechTemplate& t = templates[i];
        if (!t.DependsOn) {
            place(t, 0);
            continue;
        }
        // DependsOn counts back from the template's own position: entry 5 with a DependsOn of 2
        // has entry 3 as its parent. The subtraction is signed so that a parent before the start
        // of the list shows as a negative index instead of wrapping round.
        const std::ptrdiff_t parentIndex = static_cast<std::ptrdiff_t>(i) - *t.DependsOn;
        if (parentIndex < 0 || parentIndex >= static_cast<std::ptrdiff_t>(templates.size())) {
            throw std::runtime_error("No tech found matching the parent of " + t.Name);
        }
        const KelvTechTemplate& parentTemplate = templates[static_cast<std::size_t>(parentIndex)];
        // A DependsOn of zero or less can pass the range check, yet it points at the template
        // itself or a later one, whose name is not placed yet.
        const auto found = placed.find(parentTemplate.Name);
        if (found == placed.end()) {
            throw std::runtime_error("No tech found matching " + parentTemplate.Name);
        }
        // A copy, because place adds to the dictionary that found points into.
        const Placement parent = found->second;
        if (parent.Column == t.ColumnIndex) {
            place(t, parent.Row + 1);
            layout.Lines.push_back(MakeLine(parent.Row, parent.Column, parent.Row + 1, t.ColumnIndex));
        } else if (parent.Column < t.ColumnIndex) {
            place(t, parent.Row);
            layout.Lines.push_back(MakeLine(parent.Row, parent.Column, parent.Row, t.ColumnIndex));
        } else {
            throw std::runtime_error(t.Name + " col " + std::to_string(t.ColumnIndex) + " depends on " + parent.Name +
                                     " col " + std::to_string(parent.Column));
        }
    }
    return layout;
}

namespace {

/// Outside the container's layout, centred on a point of it measured from its top left corner.
Object& PlaceAt(Object& object, float centerX, float centerY, float width, float height) {
    object.GetOrAdd<LayoutElement>().SetIgnoreLayout(true);
    RectTransform& rect = object.RectTransform();
    rect.SetAnchors({0, 1}, {0, 1});
    rect.SetPivot({0.5f, 0.5f});
    rect.SetSizeDelta({width, height});
    rect.SetAnchoredPosition({centerX, centerY});
    return object;
}

}  // namespace

Dictionary<std::string, Handle<Object>> KelvTechTreeBuilder::Build(Object& container) {
    container.DestroyChildren();
    const Layout layout = Arrange(KelvTechTemplate::Create());
    // The whole grid, so that a scroll view around the container can reach every cell.
    auto& size = container.GetOrAdd<LayoutElement>();
    // With 3 columns this is 3 * 67 + 35 - 25 + 17 = 228, while the last cell is centred at 169
    // and ends at 194, which leaves a margin of 34.
    size.SetFixed(kHorizontal, static_cast<float>(layout.Columns) * Pitch + OffsetX - Width / 2 + SpaceBetween);
    size.SetFixed(kVertical, static_cast<float>(layout.Rows) * Pitch + OffsetY - Height / 2 + SpaceBetween);
    Object& lines = Object::CreateUi("lines", &container);
    lines.GetOrAdd<LayoutElement>().SetIgnoreLayout(true);
    lines.RectTransform().Stretch();
    for (const Line& line : layout.Lines) {
        Object& bar = Object::CreateUi("line", &lines);
        bar.Add<Panel>(PanelStyle{.Fill = kWhite});
        PlaceAt(bar, line.CenterX, line.CenterY, line.SizeX, line.SizeY);
    }
    Dictionary<std::string, Handle<Object>> cells;
    for (const Placement& cell : layout.Cells) {
        Object& object = Object::CreateUi("techtree", &container);
        object.Add<Panel>(PanelStyle{.Fill = kBlack, .Radius = Corners(Theme::kControlRadius)});
        PlaceAt(object, cell.CenterX(), cell.CenterY(), Width, Height);
        cells[cell.Name] = object;
    }
    return cells;
}

}  // namespace quorvel
