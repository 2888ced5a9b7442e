#include "shared/model/map/thumber_main.hpp"

#include "shared/foundation/core/assert.hpp"
#include "shared/model/map/map_details.hpp"

namespace quorvel {

ColorZk ThumberMain::StrokeColor(const MapDetails* map, TerritoryIDType terrID) {
    Assert::Fatal(map != nullptr, "map is null");
    return map->StrokeColor(terrID);
}

}  // namespace quorvel
