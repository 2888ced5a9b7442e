#pragma once

#include "engine/layout/layout_group.hpp"

namespace quorvel::engine {

struct GridCells {
    float Width = 100;
    /// Without one, each row is as tall as its tallest child.
    std::optional<float> Height;
    /// Without a count, as many columns as fit.
    std::optional<int> Columns;
    /// Widens the cells until the columns fill the group, which makes `Width` their least width.
    bool Stretch = false;
    /// Never has more columns than children, so that a few stretched cells still span the group.
    bool DropsEmptyColumns = false;

    bool operator==(const GridCells&) const = default;
};

/// Puts its children in cells of one width, left to right and then downwards.
class GridLayoutGroup final : public LayoutGroup {
public:
    explicit GridLayoutGroup(const GridCells& cells = {}, const GroupSettings& settings = {})
        : LayoutGroup(settings), _cells(cells) {}

    const GridCells& Cells() const { return _cells; }
    void SetCells(const GridCells& cells) { ChangeLayout(_cells, cells); }
    /// At the present width.
    std::size_t ColumnCount() const;

    std::optional<SizeRequest> Measure(Axis axis) const override;
    void Arrange(Axis axis) override;

private:
    std::unique_ptr<Component> Clone() const override { return std::make_unique<GridLayoutGroup>(*this); }

    /// The size of each column or each row.
    std::vector<float> Tracks(Axis axis, std::span<const Item> items) const;
    float Extent(std::span<const float> tracks) const;

    GridCells _cells;
};

}  // namespace quorvel::engine
