/*
 * Builds a rectangular map in memory, one cell at a time. For each index the loop adds a
 * territory, borders it with the cells above and to its left, then puts it into the bonus of its
 * block. Both links point back to cells that already exist, so the indexes must rise from 0, and a
 * territory must be in the map before it joins a bonus.
 */
#include "shared/model/map/grid_map.hpp"

#include <cmath>

#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/collections/sequences.hpp"
#include "shared/foundation/numbers/rounding.hpp"

namespace quorvel {
namespace {

constexpr double kCellSize = 40;

// With 6 columns, index 8 becomes territory 9 in column 2, row 1, with its middle at (100, 60) and
// borders to 3 and 8.
void AddCell(MapDetails& map, int index, int columns) {
    const TerritoryIDType id(index + 1);
    const int column = index % columns;
    const int row = index / columns;
    map.Territories[id] = {.ID = id,
                           .Name = fmt::format("Territory {}", id),
                           .MiddlePointX = (column + 0.5) * kCellSize,
                           .MiddlePointY = (row + 0.5) * kCellSize};
    if (row > 0) {
        map.Connect(id, TerritoryIDType(id.GetValue() - columns));
    }
    if (column > 0) {
        map.Connect(id, TerritoryIDType(id.GetValue() - 1));
    }
}

void AddToBlock(MapDetails& map, TerritoryIDType territoryID, int block) {
    const BonusIDType id(block + 1);
    BonusDetails& bonus = SharedUtility::GetOrAdd(map.Bonuses, id, [&] {
        const GameColor color{block % GameColor::NumberOfBaseColors};
        return BonusDetails{
            .ID = id, .Name = fmt::format("Bonus {}", id), .Color = {color.A(), color.R(), color.G(), color.B()}};
    });
    map.AddToBonus(id, territoryID);
    // Worked out again after each addition, so the last one leaves the right amount: 5 territories
    // give (5 + 1) / 2 = 3.
    bonus.Amount = (SharedUtility::Count(bonus.Territories) + 1) / 2;
}

}  // namespace

MapDetails CreateGridMap(const GridMapOptions& options) {
    Assert::Fatal(options.Territories > 0 && options.Columns >= 0 && options.BonusWidth > 0 && options.BonusHeight > 0,
                  "Invalid grid size");
    const int columns = options.Columns > 0 ? options.Columns : SharedUtility::Ceiling(std::sqrt(options.Territories));
    // Rounds up, so a narrower last block still counts: 7 columns in blocks of 3 give 6 / 3 + 1 =
    // 3.
    const int blocksPerRow = (columns - 1) / options.BonusWidth + 1;

    MapDetails map{.ID = options.ID, .StateForClient = MapState::Public, .FamilyForClient = MapFamily{.Name = "Grid"}};
    map.Territories.reserve(options.Territories);
    for (int index = 0; index < options.Territories; ++index) {
        AddCell(map, index, columns);
        const int blockRow = index / columns / options.BonusHeight;
        const int blockColumn = index % columns / options.BonusWidth;
        // With the default options, index 16 lies in row 2, column 4, so in block 1 * 2 + 1 = 3,
        // which is bonus 4.
        AddToBlock(map, TerritoryIDType(index + 1), blockRow * blocksPerRow + blockColumn);
    }
    return map;
}

}  // namespace quorvel
