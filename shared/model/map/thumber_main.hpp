#pragma once

#include "shared/foundation/core/ids.hpp"
#include "shared/model/game/game_color.hpp"

namespace quorvel {

struct MapDetails;

/// What the pictures of a map that the map maker paints take from the map's details.
namespace ThumberMain {

/// The outline of a territory on a map's pictures: its details' stroke colour. Throws for an absent map and for a
/// territory that the map does not have.
ColorZk StrokeColor(const MapDetails* map, TerritoryIDType terrID);

}  // namespace ThumberMain
}  // namespace quorvel
