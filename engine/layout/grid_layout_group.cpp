#include "engine/layout/grid_layout_group.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace quorvel::engine {
namespace {

constexpr float kMostColumns = 4096;

}  // namespace

std::size_t GridLayoutGroup::ColumnCount() const {
    if (_cells.Columns) {
        return static_cast<std::size_t>(std::max(1, *_cells.Columns));
    }
    const float pitch = std::max(1.f, _cells.Width + Settings().Spacing);
    const float fitting = (InnerSize(kHorizontal) + Settings().Spacing + 0.01f) / pitch;
    const float most = _cells.DropsEmptyColumns ? static_cast<float>(Items(kHorizontal).size()) : kMostColumns;
    return fitting > 1 && most > 1 ? static_cast<std::size_t>(std::min(fitting, most)) : 1;
}

std::optional<SizeRequest> GridLayoutGroup::Measure(Axis axis) const {
    const auto items = Items(axis);
    if (axis == kVertical) {
        const float height = Extent(Tracks(axis, items));
        return Padded(axis, {height, height});
    }
    const float oneRow = Extent(std::vector(_cells.Columns ? ColumnCount() : items.size(), _cells.Width));
    return Padded(axis, {_cells.Columns ? oneRow : _cells.Width, oneRow, _cells.Stretch ? 1.f : 0.f});
}

void GridLayoutGroup::Arrange(Axis axis) {
    auto items = Items(axis);
    const auto tracks = Tracks(axis, items);
    const float spare = std::max(0.f, InnerSize(axis) - Extent(tracks));
    std::vector<float> starts(tracks.size());
    std::exclusive_scan(tracks.begin(), tracks.end(), starts.begin(),
                        InnerStart(axis) + spare * LeadingShare(Settings().ChildAlignment, axis));

    const std::size_t columns = ColumnCount();
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::size_t track = axis == kHorizontal ? i % columns : i / columns;
        items[i].Place = items[i].Place.value_or(Placement::Stretch);
        items[i].Request.Min = 0;
        PlaceWithin(items[i], axis, starts[track] + Settings().Spacing * static_cast<float>(track), tracks[track]);
    }
}

std::vector<float> GridLayoutGroup::Tracks(Axis axis, std::span<const Item> items) const {
    const std::size_t columns = ColumnCount();
    if (axis == kHorizontal) {
        const float share = (InnerSize(axis) + Settings().Spacing) / static_cast<float>(columns) - Settings().Spacing;
        return std::vector(columns, _cells.Stretch ? std::max(0.f, share) : _cells.Width);
    }
    std::vector<float> rows;
    for (std::size_t first = 0; first < items.size(); first += columns) {
        const auto row = items.subspan(first, std::min(columns, items.size() - first));
        rows.push_back(_cells.Height.value_or(Largest(row).Preferred));
    }
    return rows;
}

float GridLayoutGroup::Extent(std::span<const float> tracks) const {
    if (tracks.empty()) {
        return 0;
    }
    return std::accumulate(tracks.begin(), tracks.end(), Settings().Spacing * static_cast<float>(tracks.size() - 1));
}

}  // namespace quorvel::engine
