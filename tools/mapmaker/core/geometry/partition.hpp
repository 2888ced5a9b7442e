#pragma once

#include <vector>

#include "tools/mapmaker/core/geometry/noise.hpp"
#include "tools/mapmaker/core/geometry/shape.hpp"

namespace quorvel::mapmaker {

/// What borders look like: wandering as over hills, straight at any angle, or level and upright.
enum class BorderStyle { Wild, Paved, Ruled };

/// The lie of the land, which wild borders follow.
struct Terrain {
    uint64_t Seed = 0;
    /// Borders prefer to run along the edges of these.
    std::vector<Shape> Countries;
};

/// Shares an area among claimants, each of which spreads out from its own points.
std::vector<Shape> ShareAmong(const Shape& area, const std::vector<Path>& claimants, const Terrain& terrain);

/// Cuts an area into `count` pieces of similar size, in reading order.
std::vector<Shape> Divide(const Shape& area, int count, BorderStyle style, const Terrain& terrain);

/// The parts of an area that fall in each hexagon of one grid over the whole drawing, the hexagons `width` across
/// their flat sides, in reading order. Slivers of coast go to the neighbour that they border most.
std::vector<Shape> HexCells(const Shape& area, double width);

/// Gives a plain shape a natural coast, with capes, bays and islets of a size that suits it.
Shape Roughen(const Shape& plain, uint64_t seed);

/// Hands each detached scrap of an area to the neighbour that it borders most.
void MergeScraps(std::vector<Shape>& areas);

}  // namespace quorvel::mapmaker
