#pragma once

#include <string>

#include "shared/model/map/map_details.hpp"

namespace quorvel::test {

/// A map as its author first uploads it: a drawing of rectangles in rows, each named Territory_N, and the details
/// the server makes of it, with no connections, no bonuses and no center points yet. Every `bonusLinkEvery`th
/// territory also has a bonus link beside it, named for the bonus "Region K" that the author has yet to create.
struct DesignedMap {
    std::string Svg;
    MapDetails Details;
};

/// The side of a territory's square, and the sea around them all.
inline constexpr float kDesignedCell = 80;
inline constexpr float kDesignedMargin = 20;

/// With `pointsPerSide` above 1 each side is a coastline that zigzags through so many points, as drawn maps' do.
DesignedMap DesignedGrid(int columns, int rows, int bonusLinkEvery = 0, float cell = kDesignedCell,
                         int pointsPerSide = 1);

/// The territories of the dozen islands.
inline constexpr int kDozenIslands = 12;
/// Twelve square islands in two rows, as their designer uploads them.
std::string DozenIslands();
/// What the designer's own screen saves of the dozen islands as the server made them of the upload: names, a ring of
/// connections both ways, the bonus "North Isles" of the first six and the places of their numbers.
MapDetails DesignedDozenIslands(MapDetails uploaded);

}  // namespace quorvel::test
