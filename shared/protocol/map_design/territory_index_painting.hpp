#pragma once

#include <cstddef>

#include "shared/model/map/territory_index_image.hpp"

namespace quorvel {

struct SvgMapCommands;

/// Where a map's drawing lies in a picture of it: in the middle, as large as the picture lets it be less a margin,
/// with its proportions kept. A point of the drawing lands at `Offset + Scale * point`.
struct MapPicturePlacement {
    /// The part of the picture's shorter fit that the map fills.
    static constexpr double kMapShare = 0.95;

    double Scale = 1;
    double OffsetX = 0;
    double OffsetY = 0;

    static MapPicturePlacement Of(double pictureWidth, double pictureHeight, double drawingWidth, double drawingHeight);
};

/// The most steps that painting a territory picture may take, each a look at an edge in a row or a write to a pixel:
/// some forty times what the largest map that ships with the game takes.
inline constexpr std::size_t kMostTerritoryIndexWork = 40'000'000;

/// Which territory each pixel shows, at twice the size of a clan war season's picture, placed as the map's other
/// pictures are. Each territory's outline is filled by its own rule, without smoothing, so that every pixel belongs
/// to one; a later shape lies over an earlier one, as it is drawn. The map maker packs it beside a built-in map, and
/// the server paints it for a map that a player uploads. Throws for a drawing with more territories than two bytes
/// number, and `FormatError` for one that would take more than `kMostTerritoryIndexWork`.
TerritoryIndexImage PaintTerritoryIndex(const SvgMapCommands& drawing);

}  // namespace quorvel
