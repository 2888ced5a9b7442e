#include "shared/protocol/maps/map_of_the_week.hpp"

#include "shared/foundation/binary/binary_io.hpp"
#include "shared/model/map/map_details.hpp"

namespace quorvel {

Thumbnail MapOfTheWeekMapData::Thumb() const {
    return MapDetails::FogThumbnail(MapID, VisionRevision);
}

}  // namespace quorvel
